#pragma once

#include <QString>
#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class TVigilPelkor;
class PelkorSettingsEditor;
class VigilnavSettingsEditor;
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

// The counter-reset and PIN dialog: what it starts from and what the owner chose in it.
struct PinDialogSetup {
    uint16_t currentPin = 0;
    // The installation's factory PIN, shown as a hint; the PIN fields start with it while the
    // device still has it.
    std::optional<uint16_t> factoryPin;
};

// How a settings editor was left.
struct SettingsEditAnswer {
    bool confirmed = false; // "Spara gjorda inställningar"
    QString refusal;        // not confirmed because what was asked cannot be saved: why
};

struct PinDialogResult {
    enum class Action { None, ResetCounters, ChangePin };
    Action action = Action::None;
    bool trip = false;
    bool braking = false;
    bool speedStatistics = false;
    uint16_t newPin = 0;
};
// ---- Start-up checks: the new-version window and the notice window ----
// One server notice as the start-up checks fetched it.
struct ServerNotice {
    QString Name;       // the name the control file gives
    QString Address;    // where it was fetched from
    bool IsText = true; // a name ending in ".txt" (exactly) is plain text, anything else a web page
    QByteArray Content; // as served
};

// Fetches the new program and hands it to the desktop's opener; called by the new-version window
// when the user asks for it, with the window's own progress bar as progress (done, total).
using NewVersionDownload = std::function<void(const std::function<void(qint64, qint64)>& progress)>;
// ---- end of start-up checks ----

class Interaction {
public:
    virtual ~Interaction() = default;

    // A question with Yes and No; defaultYes is the answer preselected in a window and the one
    // taken when nobody can be asked.
    virtual bool AskYesNo(const QString& question, MessageKind kind, bool defaultYes) = 0;
    // True when the last AskYesNo got its default answer because nobody could be asked (no
    // terminal and no --yes): a flow then says so, not that the user cancelled.
    virtual bool LastAnswerWasDefault() const { return false; }

    // A message with only an OK button.
    virtual void ShowMessage(const QString& message, MessageKind kind) = 0;

    // One of items, by index; nothing when the user cancelled or no answer can be had.
    virtual std::optional<int> ChooseOne(ChoiceKind kind, const QStringList& items) = 0;

    // The personal-position dialog over device.PersonalCamList (device.NumPC entries). The user
    // may edit the entries in place; the device object is not otherwise touched.
    virtual PersonalCamsDialogResult ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup) = 0;

    // A file to save to, for the given purpose, suggesting suggestedName (a file name without a
    // folder); empty when the user cancelled.
    virtual QString ChooseSaveFile(const QString& filterName, const QString& suffix, const QString& suggestedName) = 0;

    // The PIN entry dialog (TEnterPinForm) over the device's PIN: true when the user entered it.
    virtual bool VerifyPin(int32_t pin) = 0;

    // ---- Counter reset and PIN (TPinForm), settings editors (TSettingsForm, TVigilnavSettingsForm) ----
    // The reset-or-change dialog; it closes after at most one action.
    virtual PinDialogResult ResetOrChangePin(const PinDialogSetup& setup) = 0;
    // The settings editors over an editor loaded from the device: confirmed when the owner chose
    // "Spara gjorda inställningar", with the editor holding what is to be saved; otherwise
    // cancelled, or refused with the reason when what was asked could not be saved.
    virtual SettingsEditAnswer EditPelkorSettings(PelkorSettingsEditor& editor) = 0;
    virtual SettingsEditAnswer EditVigilnavSettings(VigilnavSettingsEditor& editor) = 0;
    // ---- Start-up checks: the new-version window (TNewVersionForm) and the notice window
    // (TNewsForm) ----
    // A newer program exists at address; when required the user cannot go on with this one.
    // True only when the user chose to go on ("Fortsätt ändå"); after a download the program ends.
    virtual bool OfferNewVersion(bool required, const QString& address, const NewVersionDownload& download) = 0;
    // Shows one server notice; true when the user asked not to see it again.
    virtual bool ShowNotice(const ServerNotice& notice) = 0;
    // -- The drive-log window (TLoggerForm) --
    // Shows the listed trips and, for a Pelkor, the records; returns when the user has closed it.
    virtual void ShowLogWindow(const LogListing& listing) = 0;
};
