#pragma once

#include "seams/Interaction.h"
#include "RecordingSink.h"
#include "device/VigilnavPelkor.h"
#include "drivelog/LogListing.h"
#include "settings/PinEntry.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The user as a test script: answers come from the fields below, and every question, message and
// dialog is recorded in order, so a test sees exactly what was asked.
class ScriptedInteraction : public Interaction {
public:
    std::deque<bool> yesNo;                 // one answer per question, in order
    std::optional<int> choice;              // the selection dialog's answer; nothing = "Avbryt"
    PersonalCamsDialogResult personal;      // the personal-position dialog's answer
    std::function<void(TVigilPelkor&)> edit; // what the user changes in the dialog
    QString saveFile;
    QString suggestedFile; // the name the last save dialog suggested
    std::deque<QString> pins; // what the user types into each PIN entry dialog, in order
    PinDialogResult pinDialog;                              // what the reset-or-change dialog ends with
    std::optional<PinDialogSetup> pinDialogSetup;           // what it was opened with
    std::function<bool(PelkorSettingsEditor&)> pelkorEditor;   // nothing: "Avbryt"
    std::function<bool(VigilnavSettingsEditor&)> vigilnavEditor;
    // The new-version window: go on ("Fortsätt ändå"), or download when set and otherwise end.
    bool continueOldVersion = false;
    bool downloadNewVersion = false;
    QStringList dismissNotices; // notices whose "do not show again" box the user ticks
    QList<ServerNotice> notices; // every notice shown, in order
    std::optional<LogListing> shownLog; // what the log window showed

    QStringList asked;

    bool AskYesNo(const QString& question, MessageKind, bool defaultYes) override
    {
        asked << QStringLiteral("fråga: ") + question;
        if (yesNo.empty())
            return defaultYes;
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    void ShowMessage(const QString& message, MessageKind) override { asked << QStringLiteral("meddelande: ") + message; }
    std::optional<int> ChooseOne(ChoiceKind, const QStringList& items) override
    {
        asked << QStringLiteral("välj bland: ") + items.join(QLatin1Char('|'));
        return choice;
    }
    PersonalCamsDialogResult ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup) override
    {
        asked << QStringLiteral("egna positioner: %1, reserv %2%3")
                     .arg(device.NumPC)
                     .arg(setup.reserve)
                     .arg(setup.offerReserve ? QString() : QStringLiteral(" (dold)"));
        if (edit)
            edit(device);
        return personal;
    }
    QString ChooseSaveFile(const QString&, const QString& suffix, const QString& suggestedName) override
    {
        asked << QStringLiteral("spara fil: *.") + suffix;
        suggestedFile = suggestedName;
        return saveFile;
    }
    bool VerifyPin(int32_t pin) override
    {
        asked << QStringLiteral("pinkod");
        if (pins.empty())
            return false;
        const QString typed = pins.front();
        pins.pop_front();
        return PinEntryMatches(typed, pin);
    }
    PinDialogResult ResetOrChangePin(const PinDialogSetup& setup) override
    {
        asked << QStringLiteral("nollställ eller byt pinkod");
        pinDialogSetup = setup;
        return pinDialog;
    }
    SettingsEditAnswer EditPelkorSettings(PelkorSettingsEditor& editor) override
    {
        asked << QStringLiteral("inställningar Pelkor");
        return {pelkorEditor && pelkorEditor(editor), {}};
    }
    SettingsEditAnswer EditVigilnavSettings(VigilnavSettingsEditor& editor) override
    {
        asked << QStringLiteral("inställningar Vigilnav");
        return {vigilnavEditor && vigilnavEditor(editor), {}};
    }
    bool OfferNewVersion(bool required, const QString& address, const NewVersionDownload& download) override
    {
        asked << QStringLiteral("ny version%1: ").arg(required ? QStringLiteral(" krävs") : QString()) + address;
        if (downloadNewVersion) {
            download([](qint64, qint64) {});
            return false;
        }
        return continueOldVersion && !required;
    }
    bool ShowNotice(const ServerNotice& notice) override
    {
        asked << QStringLiteral("meddelande %1: %2").arg(notice.Name, notice.IsText ? QStringLiteral("text") : QStringLiteral("webb"));
        notices << notice;
        return dismissNotices.contains(notice.Name);
    }
    void ShowLogWindow(const LogListing& listing) override
    {
        asked << QStringLiteral("körjournal: %1 resor").arg(listing.Trips.size());
        shownLog = listing;
    }
};
