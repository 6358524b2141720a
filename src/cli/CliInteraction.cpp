#include "CliInteraction.h"
#include "SecretInput.h"
#include "TextTable.h"

#include "database/DisplayCam.h"
#include "device/VigilnavPelkor.h"
#include "drivelog/LogCsv.h"
#include "drivelog/LogTable.h"
#include "settings/PinEntry.h"

#include <QSaveFile>

#include <cstdio>
#include <string>

namespace {

void Say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// One line from the terminal, without its line end; nothing at the end of input.
std::optional<QString> Prompt(const QString& text)
{
    std::fprintf(stderr, "%s", qPrintable(text));
    std::fflush(stderr);
    std::string line;
    for (int c = std::getchar(); c != '\n'; c = std::getchar()) {
        if (c == EOF)
            return line.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(line).trimmed());
        line.push_back(static_cast<char>(c));
    }
    return QString::fromStdString(line).trimmed();
}

struct ChoiceOption {
    const char* option;
    const char* what;
};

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
    if (Answers.yes) {
        Say(question + QStringLiteral(" Ja (--yes)"));
        return true;
    }
    if (!Interactive) {
        Say(question + (defaultYes ? QStringLiteral(" Ja") : QStringLiteral(" Nej")) +
            QStringLiteral(" (förvalt svar; --yes svarar Ja)"));
        return defaultYes;
    }
    const QString hint = defaultYes ? QStringLiteral(" [J/n] ") : QStringLiteral(" [j/N] ");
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
    if (const auto given = Answers.choices.find(kind); given != Answers.choices.end())
        return given->second - 1;
    if (!Interactive) {
        Say(QStringLiteral("Flera alternativ finns att välja bland; ange %1 N (1-%2).")
                .arg(QLatin1String(option.option))
                .arg(items.size()));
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
        if (ok && n >= 1 && n <= items.size())
            return n - 1;
    }
}

PersonalCamsDialogResult CliInteraction::ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup)
{
    PersonalCamsDialogResult result;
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
        if (a.startsWith(QLatin1Char('b')) || a.startsWith(QLatin1Char('t'))) {
            result.keep = a.startsWith(QLatin1Char('b')) ? PersonalCamsKeep::Keep : PersonalCamsKeep::Drop;
            result.accepted = true;
            return result;
        }
    }
}

QString CliInteraction::ChooseSaveFile(const QString&, const QString& suffix)
{
    if (!Answers.saveFile.isEmpty() || !Interactive)
        return Answers.saveFile;
    const std::optional<QString> answer = Prompt(QStringLiteral("Spara till fil (*.%1, tomt avbryter): ").arg(suffix));
    return answer.value_or(QString());
}

bool CliInteraction::VerifyPin(int32_t pin)
{
    const std::optional<QString> typed = ReadSecret(QStringLiteral("Ange pin: "));
    if (!typed) {
        Say(QStringLiteral("Ingen pinkod angiven"));
        return false;
    }
    return PinEntryMatches(*typed, pin);
}

void CliInteraction::ShowLogWindow(const LogListing& listing)
{
    const LogTable trips = TripTable(listing);
    std::vector<QStringList> rows;
    for (size_t row = 0; row < trips.Rows.size(); ++row)
        rows.push_back(trips.ShownCells(row));
    std::fputs(TextTable(trips.ShownHeaders(), rows).toUtf8().constData(), stdout);
    std::fflush(stdout);
    if (Answers.logCsvFile.isEmpty())
        return;
    QSaveFile file(Answers.logCsvFile);
    const QByteArray csv = TripsCsv(listing);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        Say(QStringLiteral("Kunde inte spara resorna i %1: %2").arg(Answers.logCsvFile, file.errorString()));
        csvFailed = true;
        return;
    }
    Say(QStringLiteral("Resorna sparade i %1").arg(Answers.logCsvFile));
}
