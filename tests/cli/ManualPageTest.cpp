#include "CliRun.h"
#include "QtPrinters.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

// A command's synopsis by its name: "list-log" -> "list-log [--csv FIL] [--json]".
using Synopses = std::map<QString, QString>;

QString ReadPage(const QString& name)
{
    QFile file(QStringLiteral(PELKOR_SOURCE_DIR "/dist/man/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Roff source as a reader sees it: no font changes, plain hyphens.
QString Plain(QString roff)
{
    static const QRegularExpression font(QStringLiteral(R"(\\f[BIRP])"));
    return roff.remove(font).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

QSet<QString> Options(const QString& text)
{
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : option.globalMatch(text))
        found << match.captured();
    return found;
}

// The tag lines (the line after each ".TP") of one section, outside indented blocks.
QStringList Tags(const QString& page, const QString& section)
{
    QStringList tags;
    bool inSection = false;
    int indent = 0;
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QStringLiteral(".SH ")))
            inSection = Plain(line.mid(4)).remove(QLatin1Char('"')) == section;
        else if (line.startsWith(QStringLiteral(".RS")))
            ++indent;
        else if (line.startsWith(QStringLiteral(".RE")))
            --indent;
        else if (inSection && indent == 0 && line == QStringLiteral(".TP") && i + 1 < lines.size())
            tags << Plain(lines.at(i + 1)).remove(QRegularExpression(QStringLiteral("^\\.[BIR]+ ")));
    }
    return tags;
}

// The text of one section, up to the next.
QString Section(const QString& page, const QString& section)
{
    const qsizetype start = page.indexOf(QStringLiteral("\n.SH ") + section + QLatin1Char('\n'));
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

Synopses ByCommand(const QStringList& synopses)
{
    Synopses commands;
    for (const QString& synopsis : synopses)
        commands[synopsis.section(QLatin1Char(' '), 0, 0)] = synopsis;
    return commands;
}

struct Registry {
    QSet<QString> globalOptions;
    Synopses commands;
};

// The command table as --help prints it: the options in the usage lines before "kommandon:", then
// each command's usage text two spaces in, with its description on the next line further in.
Registry RegistryFromHelp()
{
    const CliRun help = RunCli(QStringLiteral(PELKORLOADER_CLI_PATH), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    Registry registry;
    const qsizetype list = help.out.indexOf(QStringLiteral("kommandon:"));
    EXPECT_GE(list, 0);
    if (list < 0)
        return registry;
    registry.globalOptions = Options(help.out.mid(0, list).join(u' '));
    static const QRegularExpression usage(QStringLiteral("^  (\\S.*)$"));
    QStringList usages;
    for (const QString& line : help.out.mid(list + 1)) {
        if (const QRegularExpressionMatch match = usage.match(line); match.hasMatch())
            usages << match.captured(1);
    }
    registry.commands = ByCommand(usages);
    return registry;
}

QStringList Sorted(QSet<QString> set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

// The page shows every command with the usage text --help prints for it, so a command or option
// added, renamed or removed on one side and not the other shows up here by name.
TEST(ManualPage, CliPageShowsEveryCommandWithItsUsageText)
{
    const Registry registry = RegistryFromHelp();
    ASSERT_FALSE(registry.commands.empty());
    const QString page = ReadPage(QStringLiteral("pelkorloader-cli.1"));
    Synopses manual = ByCommand(Tags(page, QStringLiteral("KOMMANDON")));
    Synopses program = registry.commands;

    QSet<QString> commands;
    for (const Synopses* side : {&manual, &program}) {
        for (const auto& entry : *side)
            commands << entry.first;
    }
    // An empty side is a command the page or the program lacks.
    for (const QString& command : Sorted(commands))
        EXPECT_EQ(manual[command], program[command]) << "page and program differ on " << command.toStdString();

    EXPECT_EQ(Sorted(Options(Tags(page, QStringLiteral("FLAGGOR")).join(u' '))), Sorted(registry.globalOptions));
}

// The window's page points to the command line for each button: those commands exist.
TEST(ManualPage, WindowPageNamesOnlyCommandsTheProgramHas)
{
    const Registry registry = RegistryFromHelp();
    static const QRegularExpression reference(QStringLiteral(R"(pelkorloader-cli ([a-z][a-z-]*))"));
    QStringList named;
    for (const QRegularExpressionMatch& match : reference.globalMatch(Plain(ReadPage(QStringLiteral("pelkorloader.1")))))
        named << match.captured(1);
    EXPECT_GE(named.size(), 8);
    for (const QString& command : named)
        EXPECT_TRUE(registry.commands.contains(command)) << command.toStdString();
}

// The simulators' pages describe only options the programs have (the emulator's page leaves the
// long list of device kinds and faults to its --help).
TEST(ManualPage, SimulatorPagesNameOnlyOptionsTheProgramsHave)
{
    const struct {
        const char* page;
        const char* program;
    } tools[] = {
        {"pelkor-devicesim.1", PELKOR_DEVICESIM_PATH},
        {"pelkor-vendorsim.1", PELKOR_VENDORSIM_PATH},
        {"pelkor-demodata.1", PELKOR_DEMODATA_PATH},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.page);
        const CliRun help = RunCli(QLatin1String(tool.program), {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        // --help itself answered, whether or not its text lists it.
        const QSet<QString> known = Options(help.out.join(u'\n') + help.err) + QSet<QString>{QStringLiteral("--help")};
        const QString page = Plain(ReadPage(QLatin1String(tool.page)));
        const QSet<QString> described = Options(Section(page, QStringLiteral("SYNOPSIS")) + Section(page, QStringLiteral("FLAGGOR")));
        EXPECT_GE(described.size(), 5);
        EXPECT_EQ(Sorted(described - known), QStringList());
    }
}
