#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TVigilPelkor;
struct LogListing;

// Everything a flow may ask the user. Flows hold an Interaction and never know whether a window,
// a terminal or a test script answers. Every call may come from the worker thread; a window
// implementation hands the dialog to the user-interface thread and waits for it.

enum class MessageKind { Warning, Error, Information };

// Which selection list is shown; each has its own window in the desktop program and its own
// option on the command line.
enum class ChoiceKind { Database, Firmware };

// What happens to the personal positions at the update: stay in the device or go.
enum class PersonalCamsKeep { Undecided, Keep, Drop };
// Whether they are also saved somewhere.
enum class PersonalCamsExport { Undecided, DontSave, SaveToFile, Upload };

struct PersonalCamsDialogSetup {
    bool offerReserve = false; // the reservation field is offered (Pelkor units)
    int reserve = 0;           // its starting value
};

struct PersonalCamsDialogResult {
    bool accepted = false;
    PersonalCamsKeep keep = PersonalCamsKeep::Undecided;
    PersonalCamsExport exportTo = PersonalCamsExport::Undecided;
    int reserve = 0;
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // A question with Yes and No; defaultYes is the answer preselected in a window and the one
    // taken when nobody can be asked.
    virtual bool AskYesNo(const QString& question, MessageKind kind, bool defaultYes) = 0;

    // A message with only an OK button.
    virtual void ShowMessage(const QString& message, MessageKind kind) = 0;

    // One of items, by index; nothing when the user cancelled or no answer can be had.
    virtual std::optional<int> ChooseOne(ChoiceKind kind, const QStringList& items) = 0;

    // The personal-position dialog over device.PersonalCamList (device.NumPC entries). The user
    // may edit the entries in place; the device object is not otherwise touched.
    virtual PersonalCamsDialogResult ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup) = 0;

    // A file to save to, for the given purpose; empty when the user cancelled.
    virtual QString ChooseSaveFile(const QString& filterName, const QString& suffix) = 0;

    // The PIN entry dialog (TEnterPinForm) over the device's PIN: true when the user entered it.
    virtual bool VerifyPin(int32_t pin) = 0;

    // -- The drive-log window (TLoggerForm) --
    // Shows the listed trips and, for a Pelkor, the records; returns when the user has closed it.
    virtual void ShowLogWindow(const LogListing& listing) = 0;
};
