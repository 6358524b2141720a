/*
 * Builds the help output from the command table. Each registered command's usage text is printed
 * with a description, looked up by name in a fixed table of translatable texts. A closing
 * paragraph explains how output is split between stdout and stderr and what each exit status
 * means. The texts are only marked with QT_TRANSLATE_NOOP under the "CommandHelp" context; they
 * are translated when printed, through Words with that same context. Commands come out in the
 * order CliCommands() yields them, not in the order of the description table.
 */
#include "CommandHelp.h"

#include "CliCommand.h"

#include "app/ProgramVersion.h"
#include "common/Words.h"

#include <QStringList>

namespace {

// The translation context handed to Words, which must be the same as the context the texts below
// were marked with.
constexpr const char* Context = "CommandHelp";

struct Description {
    const char* command;
    const char* text;
};

const Description Descriptions[] = {
    {"backup", QT_TRANSLATE_NOOP("CommandHelp", "kopierar enhetens hela flashminne till en fil")},
    {"change-pin", QT_TRANSLATE_NOOP("CommandHelp", "byter enhetens pinkod (frågar efter den nuvarande och den nya)")},
    {"check-server", QT_TRANSLATE_NOOP("CommandHelp", "gör programmets kontroller mot leverantörens server vid start")},
    {"delete-log", QT_TRANSLATE_NOOP("CommandHelp", "raderar körjournalen i enheten")},
    {"doctor", QT_TRANSLATE_NOOP("CommandHelp", "säger varför en ansluten enhet inte hittas och vad som åtgärdar det")},
    {"export-kml", QT_TRANSLATE_NOOP("CommandHelp", "sparar enhetens egna kamerapositioner som KML")},
    {"flash-map", QT_TRANSLATE_NOOP("CommandHelp", "visar flashminnets områdeskarta")},
    {"identify", QT_TRANSLATE_NOOP("CommandHelp", "identifierar enheten som fönstret gör när den ansluts")},
    {"info", QT_TRANSLATE_NOOP("CommandHelp", "visar enhetens information")},
    {"list-log", QT_TRANSLATE_NOOP("CommandHelp", "listar körjournalens resor med platsnamn")},
    {"ports", QT_TRANSLATE_NOOP("CommandHelp", "listar de USB-serieadaptrar programmet ser")},
    {"reserve", QT_TRANSLATE_NOOP("CommandHelp", "anger plats för N nya egna positioner vid nästa uppdatering")},
    {"reset-counters", QT_TRANSLATE_NOOP("CommandHelp", "nollställer enhetens räknare")},
    {"restore-flash-start", QT_TRANSLATE_NOOP("CommandHelp", "skriver tillbaka en sparad början av flashminnet")},
    {"settings", QT_TRANSLATE_NOOP("CommandHelp", "visar eller ändrar enhetens inställningar")},
    {"update-database", QT_TRANSLATE_NOOP("CommandHelp", "installerar den aktuella fartkameradatabasen i enheten")},
    {"update-firmware", QT_TRANSLATE_NOOP("CommandHelp", "uppdaterar enhetens firmware")},
};

const char* const Streams = QT_TRANSLATE_NOOP(
    "CommandHelp",
    "Resultat och data skrivs på standard ut, liksom varje rad som fönstret skulle skriva i sin logg; "
    "förlopp, frågor, varningar och fel som inte är loggrader skrivs på standard fel. Med --json "
    "innehåller standard ut ett JSON-dokument och loggraderna går till standard fel.\n"
    "Slutstatus: 0 när kommandot lyckades, 1 när det misslyckades (även när standard ut inte kunde "
    "skrivas), 2 vid fel i kommandoraden.");

} // namespace

// A linear search by exact name. A command registered without a row here gets an empty
// description, and the program help then prints an empty indented line under its usage.
QString CommandDescription(const QString& name)
{
    for (const Description& d : Descriptions) {
        if (name == QLatin1String(d.command))
            return Words(Context, d.text);
    }
    return {};
}

void PrintProgramHelp(std::FILE* to)
{
    // GlobalOptionsUsage is the same text Completion parses for the global options, so the help
    // and the completion offer the same options.
    std::fprintf(to, "användning: pelkorloader-cli %s KOMMANDO [val]\n", qPrintable(GlobalOptionsUsage));
    std::fprintf(to, "           pelkorloader-cli --version | --help | help [KOMMANDO] | KOMMANDO --help\n\nkommandon:\n");
    for (const auto& [name, info] : CliCommands())
        std::fprintf(to, "  %s\n      %s\n", qPrintable(info.usage), qPrintable(CommandDescription(name)));
    std::fprintf(to, "\n%s\n", qPrintable(Words(Context, Streams)));
}

void PrintCommandHelp(std::FILE* to, const QString& name)
{
    // An unknown name prints nothing and returns quietly, so whether the user is told is left to
    // the caller.
    const auto known = CliCommands().find(name);
    if (known == CliCommands().end())
        return;
    std::fprintf(to, "användning: pelkorloader-cli %s %s\n\n%s\n", qPrintable(GlobalOptionsUsage),
                 qPrintable(known->second.usage), qPrintable(CommandDescription(name)));
}

void PrintVersion()
{
    // Always on stdout, unlike the two help printers, which take their stream from the caller.
    std::printf("pelkorloader-cli %d.%d (%s)\n", ProgramMajor, ProgramMinor, qPrintable(ProgramVersionText()));
}

bool AsksForHelp(const QStringList& args)
{
    // Both flags are searched for anywhere in the arguments, so a "--help" written where an
    // option's value belongs also counts as a help request.
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}
