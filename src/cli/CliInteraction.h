#pragma once

#include "seams/Interaction.h"
#include "settings/SettingsFile.h"

#include <map>
#include <optional>
#include <vector>

// The answers given on the command line, before anything is asked.
struct CliAnswers {
    bool yes = false;                            // --yes: every confirmation answered Yes
    std::map<ChoiceKind, int> choices;           // --database N (1-based, as listed)
    std::optional<PersonalCamsKeep> keep;        // --personal keep|drop
    PersonalCamsExport exportTo = PersonalCamsExport::DontSave;
    QString saveFile;                            // --save-personal FILE
    // reset-counters / change-pin: the dialog's action, and which counters to reset.
    PinDialogResult::Action pinAction = PinDialogResult::Action::None;
    bool trip = false;
    bool braking = false;
    bool speedStatistics = false;
    // settings set: what to change, in order, from the arguments or a file.
    SettingsFileContent settings;
    Unchangeable unchangeable = Unchangeable::Refuse;
    QString logCsvFile;                          // list-log --csv FILE
};

// Answers questions from the command line's options; what they leave open is asked on the terminal
// when stdin is one, and otherwise gets the default answer or ends with a clear message on stderr.
// Nothing here ever waits for input that cannot come.
class CliInteraction : public Interaction {
public:
    CliInteraction(CliAnswers answers, bool interactive);

    bool AskYesNo(const QString& question, MessageKind kind, bool defaultYes) override;
    bool LastAnswerWasDefault() const override { return answeredByDefault; }
    void ShowMessage(const QString& message, MessageKind kind) override;
    std::optional<int> ChooseOne(ChoiceKind kind, const QStringList& items) override;
    PersonalCamsDialogResult ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup) override;
    QString ChooseSaveFile(const QString& filterName, const QString& suffix, const QString& suggestedName) override;
    bool VerifyPin(int32_t pin) override;
    PinDialogResult ResetOrChangePin(const PinDialogSetup& setup) override;
    SettingsEditAnswer EditPelkorSettings(PelkorSettingsEditor& editor) override;
    SettingsEditAnswer EditVigilnavSettings(VigilnavSettingsEditor& editor) override;

    // ---- Start-up checks: the new-version report and the notices ----
    // Reports the newer version and its address; goes on unless the update is required. Nothing
    // is downloaded from the command line.
    bool OfferNewVersion(bool required, const QString& address, const NewVersionDownload& download) override;
    // A text notice is printed, a web notice named by its address; never dismissed from here.
    bool ShowNotice(const ServerNotice& notice) override;
    // The trips as a table on stdout, and as CSV in the --csv file when one was given.
    void ShowLogWindow(const LogListing& listing) override;

    // The CSV file was asked for but could not be written (the reason is on stderr).
    bool CsvFailed() const { return csvFailed; }

    // With --json stdout holds one document: the notices are kept for it instead of printed, the
    // new-version report goes to stderr and the trip table is left out.
    void KeepStdoutForJson() { json = true; }
    const std::vector<ServerNotice>& Notices() const { return notices; }

private:
    CliAnswers Answers;
    bool Interactive;
    bool answeredByDefault = false;
    bool csvFailed = false;
    bool json = false;
    std::vector<ServerNotice> notices;
};
