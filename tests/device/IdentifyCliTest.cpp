/*
 * Runs the command-line tool's identify command against a device simulator and checks its exit
 * code and printed lines. RunningEmulator starts the simulator with a chosen device kind in a
 * temporary root folder and gives the path of installation.ini inside that root. identify passes
 * that path and a fresh settings file to the tool. Each emulator is stopped when it leaves scope,
 * so every loop case gets a device of its own.
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// pelkor-devicesim running in its own folder, stopped (and its tree removed) at the end.
class RunningEmulator {
public:
    // Arguments are --root with the temporary folder, then the kind list, for example {"--model",
    // "3", "--serial", "4711"}. The constructor blocks for at most 10 seconds.
    explicit RunningEmulator(const QStringList& kind)
    {
        process.setProgram(QStringLiteral(PELKOR_DEVICESIM_PATH));
        process.setArguments(QStringList{QStringLiteral("--root"), root.path()} + kind);
        process.start();
        process.waitForReadyRead(10000); // the start-up lines come once it is plugged in
    }
    // Asks the process to end and kills it if it has not finished after 10 seconds. The members
    // are destroyed after this body runs.
    ~RunningEmulator()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    QString Installation() const { return root.filePath(QStringLiteral("installation.ini")); }

private:
    // Declared before process, so it is destroyed after it: the simulator has stopped before its
    // folder is removed.
    QTemporaryDir root;
    QProcess process;
};

// Arguments are --installation, --settings pointing into a new temporary folder, identify, and
// then any extra options. The folder lives only until this function returns.
CliRun identify(const QString& installation, const QStringList& extra = {})
{
    // identify remembers the device in the user's settings file: one of the test's own.
    const QTemporaryDir home;
    return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                              home.filePath(QStringLiteral("PelkorLoader.ini")), QStringLiteral("identify")}
                      + extra);
}

// Each row pairs simulator options with the expected second output line. The Pelkor serial 255
// prints as sixteen hex digits, 0x00000000000000FF, while the Vigilnav model 3 serial 4711 prints
// in decimal as given.
TEST(IdentifyCli, PrintsTheStatusLine)
{
    struct Case {
        QStringList kind;
        const char* line;
    };
    const Case cases[] = {
        {{"--flash", "64", "--logger", "--cam", "--version", "2.1", "--serial", "0x0123456789ABCDEF"},
         "Pelkor 2.1 Logger Cam, 64Mbit, ID: 0x0123456789ABCDEF"},
        {{"--flash", "32", "--version", "1.8", "--build", "b3", "--serial", "255"}, "Pelkor 1.8 beta 3, 32Mbit, ID: 0x00000000000000FF"},
        {{"--model", "3", "--serial", "4711"}, "Vigilnav 3.1 (Modell 3) 0x05, AT45DB041, ID: 4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunningEmulator emulator(c.kind);
        const CliRun result = identify(emulator.Installation());
        EXPECT_EQ(result.exitCode, 0);
        // The output must be exactly these two lines, the search line and then the status line.
        EXPECT_EQ(result.out, (QStringList{QStringLiteral("Söker efter enhet..."), QString::fromUtf8(c.line)}));
    }
}

// Covers the three failure exits: no device found gives 1, a device that refuses to attach gives 1
// with diagnostics under --verbose, and an unknown option gives 2.
TEST(IdentifyCli, NoDeviceAndVerboseDiagnostics)
{
    QTemporaryDir empty;
    const QString installation = empty.filePath(QStringLiteral("installation.ini"));
    QFile file(installation);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // %1 becomes the folder path in both keys, so the tool looks in sys and dev trees that do not
    // exist.
    file.write(QStringLiteral("[Device]\nSysfsRoot=%1/sys\nDevRoot=%1/dev\n").arg(empty.path()).toUtf8());
    file.close();
    const CliRun none = identify(installation);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, (QStringList{QStringLiteral("Söker efter enhet..."), QStringLiteral("Kan ej hitta enheten...")}));

    RunningEmulator refusing({QStringLiteral("--refuse-attach")});
    const CliRun verbose = identify(refusing.Installation(), {QStringLiteral("--verbose")});
    EXPECT_EQ(verbose.exitCode, 1);
    // Guards the at(1) below.
    ASSERT_GE(verbose.out.size(), 2);
    EXPECT_EQ(verbose.out.at(1), QStringLiteral("Kan ej hitta enheten..."));
    // Uses contains because verbose output may have more lines. On failure, the whole output is
    // printed.
    EXPECT_TRUE(verbose.out.contains(QStringLiteral("PelkorAttachError -3, VigilnavAttachError -1, GeneralAttachError 0")))
        << verbose.out.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(identify(installation, {QStringLiteral("--bogus")}).exitCode, 2);
}

} // namespace
