/*
 * Checks shell completion at two levels. Complete asks the program itself, through --complete,
 * which words may follow the typed ones. BashCompletes runs the shipped bash script's completion
 * function in a fresh bash to see what a user would be offered. The first test walks a table of
 * command lines against the usage grammar. The second checks prefix filtering and file-name
 * completion in a temporary directory.
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Offered {
    QStringList words;
    bool files = false;
};

// The program prints one candidate per line. A ":files" line is a marker, not a word: it means
// file names fit here, so it sets files and stays out of words.
Offered Complete(const QStringList& typed)
{
    const CliRun run = RunCli(QStringLiteral(PELKORLOADER_CLI_PATH), QStringList{QStringLiteral("--complete")} + typed);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    Offered offered;
    for (const QString& line : run.out) {
        if (line == QStringLiteral(":files"))
            offered.files = true;
        else
            offered.words << line;
    }
    return offered;
}

// The completion script's function, called the way bash calls it for the words on the line.
QStringList BashCompletes(const QStringList& line)
{
    // Each word goes in single quotes so that spaces and glob characters reach bash as one literal
    // word.
    QStringList quoted;
    for (const QString& word : line)
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    // The program path is word 0, so COMP_CWORD = line.size() points at the last given word, the
    // one being completed. For example, {"upd"} gives COMP_WORDS=(cli 'upd') and COMP_CWORD=1.
    // complete -p fails, and with it the exit check, when the script registers no completion for
    // the program name.
    const QString script = QStringLiteral("source '%1/dist/pelkorloader-cli.bash' && complete -p pelkorloader-cli >/dev/null && "
                                          "COMP_WORDS=('%2' %3) && COMP_CWORD=%4 && _pelkorloader_cli && "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(QStringLiteral(PELKOR_SOURCE_DIR), QStringLiteral(PELKORLOADER_CLI_PATH), quoted.join(u' '))
                               .arg(line.size());
    QProcess bash;
    // --norc keeps the user's bash startup files out of the run, and closing stdin lets anything
    // reading it see end of input.
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
    bash.closeWriteChannel();
    EXPECT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    return QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// What comes next is read from the usage texts: options take their arguments, literal words pick a
// command's form, and an argument named FIL asks for file names.
TEST(Completion, OffersWhatTheUsageTextsAllowAtEachPoint)
{
    // An option once given is not offered again. An option whose argument is not named FIL offers
    // nothing and no files. An unknown first word offers nothing at all.
    const struct {
        QStringList typed;
        QStringList offered;
        QStringList notOffered;
        bool files;
    } cases[] = {
        {{}, {"--installation", "--yes", "--help", "update-database", "settings", "identify"}, {"--complete"}, false},
        {{"--installation"}, {}, {"identify", "--yes"}, true},
        {{"--installation", "a.ini", "--yes"}, {"--settings", "info"}, {"--yes", "--installation", "--help"}, false},
        {{"update-database", "--personal"}, {"keep", "drop"}, {"--database"}, false},
        {{"update-database", "--personal", "keep"}, {"--database", "--reserve"}, {"--personal", "keep"}, false},
        {{"update-database", "--database"}, {}, {"--reserve"}, false},
        {{"update-firmware", "--save-personal"}, {}, {"--firmware"}, true},
        {{"backup"}, {}, {"--yes"}, true},
        {{"backup", "kopia.bin"}, {}, {}, false},
        {{"settings"}, {"show", "set"}, {"--from"}, false},
        {{"settings", "set"}, {"--from"}, {"show", "set"}, false},
        {{"settings", "set", "--from"}, {}, {}, true},
        {{"settings", "show"}, {"--json"}, {"--from", "show", "set"}, false},
        {{"--yes", "list-log", "--csv"}, {}, {}, true},
        {{"reset-counters", "--trip"}, {"--braking", "--speed-stats"}, {"--trip"}, false},
        {{"okänt"}, {}, {"--yes", "info"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.join(u' ').toStdString());
        const Offered offered = Complete(c.typed);
        for (const QString& word : c.offered)
            EXPECT_TRUE(offered.words.contains(word)) << word.toStdString() << " in " << offered.words.join(u' ').toStdString();
        for (const QString& word : c.notOffered)
            EXPECT_FALSE(offered.words.contains(word)) << word.toStdString();
        EXPECT_EQ(offered.files, c.files);
        // An empty offered list means that no word at all may be offered, not merely that none is
        // required.
        if (c.offered.isEmpty()) {
            EXPECT_TRUE(offered.words.isEmpty()) << offered.words.join(u' ').toStdString();
        }
    }
}

TEST(Completion, TheBashScriptCompletesWordsAndFileNames)
{
    EXPECT_EQ(BashCompletes({QStringLiteral("upd")}), (QStringList{QStringLiteral("update-database"), QStringLiteral("update-firmware")}));
    EXPECT_EQ(BashCompletes({QStringLiteral("update-database"), QStringLiteral("--personal"), QStringLiteral("k")}),
              QStringList{QStringLiteral("keep")});

    QTemporaryDir dir;
    for (const char* name : {"kopia-1.pelkorbackup", "kopia-2.pelkorbackup", "annat.txt"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList files = BashCompletes({QStringLiteral("restore-flash-start"), dir.filePath(QStringLiteral("kopia-"))});
    // The script's order is not fixed, so both sides are compared sorted. "annat.txt" must be left
    // out because it lacks the typed prefix.
    files.sort();
    EXPECT_EQ(files, (QStringList{dir.filePath(QStringLiteral("kopia-1.pelkorbackup")), dir.filePath(QStringLiteral("kopia-2.pelkorbackup"))}));
}
