/*
 * Answers the flows' questions on the console. Most questions first use what the command line
 * preset in Answers. Without a terminal they state the option that would answer them and take the
 * default or give no answer, and only otherwise do they prompt on stderr and read a line. Server
 * text passes through PlainText before it is shown, and PINs are always read through ReadSecret,
 * never taken from Answers. The json flag sends new-version offers to stderr, collects notices
 * instead of printing them and suppresses the trip table.
 */
#include "CliInteraction.h"
#include "SecretInput.h"
#include "TextTable.h"

#include "database/DisplayCam.h"
#include "common/PlainText.h"
#include "common/Windows1252.h"
#include "device/VigilnavPelkor.h"
#include "settings/PelkorSettingsEditor.h"
#include "config/PrivateFiles.h"
#include "drivelog/LogCsv.h"
#include "drivelog/LogTable.h"
#include "settings/PinEntry.h"
#include "settings/PinRules.h"
#include "settings/VigilnavSettingsEditor.h"

#include <QSaveFile>

#include <cstdio>

namespace {

// Messages carry text from the server (database names, positions): nothing in it reaches the
// terminal as a control character.
void Say(const QString& text)
{
    // Messages go to stderr and are flushed at once, so they stay in order with prompts while
    // stdout keeps the results.
    std::fprintf(stderr, "%s\n", qPrintable(PlainText(text)));
    std::fflush(stderr);
}

// One line from the terminal, without its line end; nothing at the end of input or after an
// interrupt.
std::optional<QString> Prompt(const QString& text)
{
    std::fprintf(stderr, "%s", qPrintable(text));
    std::fflush(stderr);
    return ReadTypedLine();
}

struct ChoiceOption {
    const char* option;
    const char* what;
};

// Gives the option that presets a choice and the word used in its prompt; a kind outside the
// switch yields empty strings.
ChoiceOption OptionFor(ChoiceKind kind)
{
    switch (kind) {
    case ChoiceKind::Database:
        return {"--database", "databas"};
    case ChoiceKind::Firmware:
        return {"--firmware", "firmware"};
    }
    return {"", ""};
}

} // namespace

CliInteraction::CliInteraction(CliAnswers answers, bool interactive)
    : Answers(std::move(answers))
    , Interactive(interactive)
{
}

bool CliInteraction::AskYesNo(const QString& question, MessageKind, bool defaultYes)
{
    // The flag is reset on every call, so it describes only the latest question. --yes wins over
    // both the default and the terminal.
    answeredByDefault = false;
    if (Answers.yes) {
        Say(question + QStringLiteral(" Ja (--yes)"));
        return true;
    }
    if (!Interactive) {
        Say(question + (defaultYes ? QStringLiteral(" Ja") : QStringLiteral(" Nej")) +
            QStringLiteral(" (förvalt svar; --yes svarar Ja)"));
        answeredByDefault = true;
        return defaultYes;
    }
    const QString hint = defaultYes ? QStringLiteral(" [J/n] ") : QStringLiteral(" [j/N] ");
    // Keeps asking until an answer is recognised, compared in lower case, in Swedish or English,
    // so "JA" counts as yes. Empty input, end of input or an interrupt take the default.
    for (;;) {
        const std::optional<QString> answer = Prompt(question + hint);
        if (!answer || answer->isEmpty())
            return defaultYes;
        const QString a = answer->toLower();
        if (a == QStringLiteral("j") || a == QStringLiteral("ja") || a == QStringLiteral("y") || a == QStringLiteral("yes"))
            return true;
        if (a == QStringLiteral("n") || a == QStringLiteral("nej") || a == QStringLiteral("no"))
            return false;
    }
}

void CliInteraction::ShowMessage(const QString& message, MessageKind kind)
{
    Say((kind == MessageKind::Error ? QStringLiteral("Fel: ") : QString()) + message);
}

std::optional<int> CliInteraction::ChooseOne(ChoiceKind kind, const QStringList& items)
{
    const ChoiceOption option = OptionFor(kind);
    // A preset choice is 1-based on the command line and returned 0-based, so --database 2 gives
    // index 1.
    if (const auto given = Answers.choices.find(kind); given != Answers.choices.end())
        return given->second - 1;
    if (!Interactive) {
        Say(QStringLiteral("Flera alternativ finns att välja bland; ange %1 N (1-%2).")
                .arg(QLatin1String(option.option))
                .arg(items.size()));
        // With no preset and no terminal, no choice is returned, after saying which option and
        // range would make one.
        return std::nullopt;
    }
    for (int i = 0; i < items.size(); ++i)
        Say(QStringLiteral("  %1: %2").arg(i + 1).arg(items[i]));
    for (;;) {
        const std::optional<QString> answer =
            Prompt(QStringLiteral("Välj %1 (1-%2, tomt avbryter): ").arg(QLatin1String(option.what)).arg(items.size()));
        if (!answer || answer->isEmpty())
            return std::nullopt;
        bool ok = false;
        const int n = answer->toInt(&ok);
        // Text that is not a number, or a number outside 1 to items.size(), asks again.
        if (ok && n >= 1 && n <= items.size())
            return n - 1;
    }
}

PersonalCamsDialogResult CliInteraction::ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup)
{
    PersonalCamsDialogResult result;
    // reserve and exportTo are carried into every result, while accepted stays false unless a keep
    // or drop decision is made.
    result.reserve = setup.reserve;
    result.exportTo = Answers.exportTo;
    if (Answers.keep) {
        result.keep = *Answers.keep;
        result.accepted = true;
        return result;
    }
    if (!Interactive) {
        Say(QStringLiteral("Enheten har %1 egna positioner; ange --personal keep för att behålla dem eller "
                           "--personal drop för att ta bort dem.")
                .arg(device.NumPC));
        return result;
    }
    for (int i = 0; i < device.NumPC; ++i)
        Say(QStringLiteral("  %1: %2").arg(i + 1).arg(DisplayCam(device.PersonalCamList[static_cast<size_t>(i)])));
    for (;;) {
        const std::optional<QString> answer =
            Prompt(QStringLiteral("Skall dina egna positioner ligga kvar i enheten? [b]ehåll, [t]a bort, tomt avbryter: "));
        if (!answer || answer->isEmpty())
            return result;
        const QString a = answer->toLower();
        // Only the first letter counts: anything starting with b keeps the positions and anything
        // starting with t drops them, so "ta bort" drops. Any other text asks again.
        if (a.startsWith(QLatin1Char('b')) || a.startsWith(QLatin1Char('t'))) {
            result.keep = a.startsWith(QLatin1Char('b')) ? PersonalCamsKeep::Keep : PersonalCamsKeep::Drop;
            result.accepted = true;
            return result;
        }
    }
}

QString CliInteraction::ChooseSaveFile(const QString&, const QString& suffix, const QString&)
{
    // A preset file name wins. Without one and without a terminal, the empty preset is returned.
    if (!Answers.saveFile.isEmpty() || !Interactive)
        return Answers.saveFile;
    const std::optional<QString> answer = Prompt(QStringLiteral("Spara till fil (*.%1, tomt avbryter): ").arg(suffix));
    // End of input or an interrupt gives an empty path, the same as an empty answer.
    return answer.value_or(QString());
}

bool CliInteraction::VerifyPin(int32_t pin)
{
    // Missing input fails the check after saying so. Otherwise PinEntryMatches compares the typed
    // text with the stored pin.
    const std::optional<QString> typed = ReadSecret(QStringLiteral("Ange pin: "));
    if (!typed) {
        Say(QStringLiteral("Ingen pinkod angiven"));
        return false;
    }
    return PinEntryMatches(*typed, pin);
}

namespace {

// The PINs of the dialog, one at a time in its order; nothing once one is missing or wrong.
std::optional<QString> AskPin(const QString& label)
{
    const std::optional<QString> typed = ReadSecret(label + QStringLiteral(": "));
    if (!typed)
        Say(QStringLiteral("Ingen pinkod angiven (%1)").arg(label));
    return typed;
}

// Applies the assignments as if typed into the editor and confirms; the first refusal ends it
// with its reason. The save rule itself is the flow's to judge, as for the window.
SettingsEditAnswer EditSettings(SettingsEditorBase& editor, const SettingsFileContent& settings, Unchangeable unchangeable)
{
    const AppliedSettings applied = ApplySettings(editor, settings, unchangeable);
    if (applied.refusal)
        return {false, *applied.refusal};
    if (!applied.skipped.isEmpty())
        Say(QStringLiteral("Lämnas som de är, kan inte ändras på den här enheten: ") +
            applied.skipped.join(QStringLiteral("; ")));
    return {true, {}};
}

} // namespace

PinDialogResult CliInteraction::ResetOrChangePin(const PinDialogSetup& setup)
{
    PinDialogResult result;
    const QString wrong = QStringLiteral("Fel pinkod");
    // The reset action needs one PIN, checked by CheckPin2 together with whether at least one
    // counter was chosen. The counters to reset come from Answers, not from the terminal.
    if (Answers.pinAction == PinDialogResult::Action::ResetCounters) {
        const std::optional<QString> pin = AskPin(QStringLiteral("Pinkod"));
        if (!pin)
            return result;
        const bool any = Answers.trip || Answers.braking || Answers.speedStatistics;
        if (!CheckPin2(*pin, setup.currentPin, any).resetEnabled) {
            Say(wrong);
            return result;
        }
        result.action = PinDialogResult::Action::ResetCounters;
        result.trip = Answers.trip;
        result.braking = Answers.braking;
        result.speedStatistics = Answers.speedStatistics;
        return result;
    }
    // An action other than reset or change leaves the default result, which asks for nothing.
    if (Answers.pinAction != PinDialogResult::Action::ChangePin)
        return result;
    const std::optional<QString> current = AskPin(QStringLiteral("Befintlig pinkod"));
    if (!current)
        return result;
    // The current PIN is checked on its own, with empty new fields, so a wrong PIN ends the dialog
    // before any new PIN is asked for.
    if (!CheckPin(*current, {}, {}, setup.currentPin).newFieldsEnabled) {
        Say(wrong);
        return result;
    }
    const std::optional<QString> fresh = AskPin(QStringLiteral("Ny pinkod"));
    // The repeat is asked only when a first new PIN was given, so a missing new PIN or a missing
    // repeat returns the default result.
    const std::optional<QString> repeat = fresh ? AskPin(QStringLiteral("Upprepa ny pinkod")) : std::nullopt;
    if (!repeat)
        return result;
    if (!CheckPin(*current, *fresh, *repeat, setup.currentPin).changeEnabled) {
        // The reason is picked in this order: not a PIN by TypedPin, then the two new PINs
        // differing, and otherwise the new PIN being the same as the current one.
        if (!TypedPin(*fresh))
            Say(QStringLiteral("En pinkod är fyra siffror"));
        else if (*fresh != *repeat)
            Say(QStringLiteral("De två nya pinkoderna är olika"));
        else
            Say(QStringLiteral("Den nya pinkoden är samma som den gamla"));
        return result;
    }
    result.action = PinDialogResult::Action::ChangePin;
    // This is reached only when changeEnabled is true. The new PIN is TypedPin's value narrowed to
    // uint16_t.
    result.newPin = uint16_t(*TypedPin(*fresh));
    return result;
}

SettingsEditAnswer CliInteraction::EditPelkorSettings(PelkorSettingsEditor& editor)
{
    // Both editor kinds apply the same preset file with the same policy for settings the unit
    // cannot change.
    return EditSettings(editor, Answers.settings, Answers.unchangeable);
}

SettingsEditAnswer CliInteraction::EditVigilnavSettings(VigilnavSettingsEditor& editor)
{
    return EditSettings(editor, Answers.settings, Answers.unchangeable);
}

bool CliInteraction::OfferNewVersion(bool required, const QString& address, const NewVersionDownload&)
{
    const QString where = address.isEmpty() ? QStringLiteral("(ingen adress angiven)") : address;
    const QString text = required ? QStringLiteral("Programmet måste uppdateras: den nya versionen finns på %1").arg(where)
                                  : QStringLiteral("En ny programversion finns tillgänglig: %1").arg(where);
    std::FILE* to = json ? stderr : stdout;
    std::fprintf(to, "%s\n", qPrintable(PlainText(text)));
    std::fflush(to);
    // Nothing is downloaded; the address is only printed. The call returns true for an optional
    // version and false when an update is required.
    return !required;
}

bool CliInteraction::ShowNotice(const ServerNotice& notice)
{
    // In JSON mode notices are kept for the document instead of printed. Both modes return false.
    if (json) {
        notices.push_back(notice);
        return false;
    }
    if (notice.IsText)
        std::printf("Information från Solvarp AB (%s):\n%s\n", qPrintable(PlainText(notice.Name)),
                    qPrintable(PlainText(FromWindows1252(notice.Content), LineBreaks::Keep).trimmed()));
    else
        std::printf("Information från Solvarp AB: %s\n", qPrintable(PlainText(notice.Address)));
    std::fflush(stdout);
    return false;
}

void CliInteraction::ShowLogWindow(const LogListing& listing)
{
    // The trip table is printed only outside JSON mode, while the CSV file is written in both
    // modes when a file name was given.
    if (!json) {
        const LogTable trips = TripTable(listing);
        std::vector<QStringList> rows;
        for (size_t row = 0; row < trips.Rows.size(); ++row)
            rows.push_back(trips.ShownCells(row));
        std::fputs(TextTable(trips.ShownHeaders(), rows).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    if (Answers.logCsvFile.isEmpty())
        return;
    QString error;
    // A failed write is reported and recorded in csvFailed instead of ending the flow.
    if (!PrivateFiles::Write(Answers.logCsvFile, TripsCsv(listing), error)) {
        Say(QStringLiteral("Kunde inte spara resorna i %1: %2").arg(Answers.logCsvFile, error));
        csvFailed = true;
        return;
    }
    Say(QStringLiteral("Resorna sparade i %1").arg(Answers.logCsvFile));
}
