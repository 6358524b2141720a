/*
 * Drives the doctor and identify commands against a device emulator that lays out one adapter with
 * one fault, and checks what the program says about it. Each DoctorCase gives the adapter and
 * fault, the kind of the first JSON finding, a piece of its sentence, a piece of its fix line and
 * the exit status. The table test runs doctor once as text and once with --json against the same
 * installation file. Two more tests check the fields of a permission finding, and that identify
 * reports the finding in place of its plain not-found line.
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include "DeviceEmulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using devicesim::Hitch;

// Each run gets a settings path inside a fresh temporary directory, so no settings carry over from
// one run to the next. The directory goes away when this function returns, after RunCli has
// finished.
CliRun Cli(const QString& installation, const QStringList& arguments)
{
    const QTemporaryDir home;
    return RunCli(QStringLiteral(PELKORLOADER_CLI_PATH),
                  QStringList{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                              home.filePath(QStringLiteral("PelkorLoader.ini"))}
                      + arguments);
}

// Output that is not a JSON object, or has no findings key, gives an empty array; the table test
// asserts against that.
QJsonArray Findings(const CliRun& run)
{
    return QJsonDocument::fromJson(run.out.join(QLatin1Char('\n')).toUtf8()).object().value(QStringLiteral("findings")).toArray();
}

struct DoctorCase {
    const char* name;
    AdapterKind adapter;
    Hitch hitch;
    const char* kind;     // the first finding's kind in the JSON
    const char* sentence; // a part of its sentence
    const char* fix;      // a part of its "Åtgärd:" line; empty when it has none
    // 0 when the adapter is usable, 1 when something stands in the way. The latency case is usable
    // yet still offers a command.
    int exitCode;
};

const DoctorCase Cases[] = {
    {"permission", AdapterKind::Maker, Hitch::PermissionDenied, "permissionDenied",
     "kan inte öppnas av 4711: noden %NODE% ägs av", "sudo udevadm control --reload && sudo udevadm trigger", 1},
    {"brltty", AdapterKind::Ftdi, Hitch::Brltty, "claimedByBrltty",
     "brltty (stödet för punktskriftsskärmar, process 812) håller %NODE% öppen", "sudo apt remove brltty", 1},
    {"modemmanager", AdapterKind::Maker, Hitch::ModemManager, "modemManagerProbes",
     "ModemManager körs och kan skicka modemkommandon till %NODE%", "sudo udevadm control --reload && sudo udevadm trigger", 1},
    {"busy", AdapterKind::Maker, Hitch::Busy, "heldByProcess", "%NODE% används redan av minicom (process 4242)",
     "kill 4242", 1},
    {"unbound", AdapterKind::Maker, Hitch::Unbound, "driverUnbound",
     "1-ttyACM0 (tillverkarens USB-gränssnitt, 04d8:ff16) är ansluten, men drivrutinen cdc_acm har inte tagit den",
     "sudo modprobe cdc_acm", 1},
    {"latency", AdapterKind::Ftdi, Hitch::None, "usable", "FTDI-adapterns fördröjning (latency_timer) för ttyUSB0 är 16 ms",
     "sudo udevadm control --reload && sudo udevadm trigger", 0},
    {"well", AdapterKind::Maker, Hitch::None, "usable",
     "ttyACM0 (tillverkarens USB-gränssnitt, 04d8:ff16) på %NODE% kan öppnas och används inte av något annat program.", "", 0},
};

} // namespace

// Each case laid out by the emulator: what the doctor says, the command it offers, its exit
// status, and the same as JSON.
TEST(DoctorCommand, SaysWhatStandsInTheWayOfEachCase)
{
    for (const DoctorCase& c : Cases) {
        SCOPED_TRACE(c.name);
        devicesim::EmulatorOptions options;
        options.adapter = c.adapter;
        options.hitch = c.hitch;
        devicesim::DeviceEmulator emulator(options);
        const QString installation = emulator.WriteInstallationFile();
        // %NODE% in a sentence becomes the device node path, which the emulator chooses.
        const QString sentence = QString::fromUtf8(c.sentence).replace(QStringLiteral("%NODE%"), emulator.NodePath());

        const CliRun text = Cli(installation, {QStringLiteral("doctor")});
        EXPECT_EQ(text.exitCode, c.exitCode) << text.err.toStdString();
        const QString out = text.out.join(QLatin1Char('\n'));
        EXPECT_TRUE(out.contains(sentence)) << out.toStdString();
        // With a fix, the full "Åtgärd: " line must appear as one whole stdout line. Without one,
        // no output may mention "Åtgärd:" at all.
        if (*c.fix != '\0')
            EXPECT_TRUE(text.out.contains(QStringLiteral("Åtgärd: ") + QString::fromUtf8(c.fix))) << out.toStdString();
        else
            EXPECT_FALSE(out.contains(QStringLiteral("Åtgärd:"))) << out.toStdString();
        EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();

        const CliRun json = Cli(installation, {QStringLiteral("doctor"), QStringLiteral("--json")});
        EXPECT_EQ(json.exitCode, c.exitCode);
        const QJsonObject document = QJsonDocument::fromJson(json.out.join(QLatin1Char('\n')).toUtf8()).object();
        // The JSON usable flag must agree with the exit status: it is true exactly for the cases
        // that exit 0.
        EXPECT_EQ(document.value(QStringLiteral("usable")).toBool(), c.exitCode == 0);
        const QJsonArray findings = Findings(json);
        ASSERT_FALSE(findings.isEmpty()) << json.out.join(QLatin1Char('\n')).toStdString();
        const QJsonObject first = findings.first().toObject();
        EXPECT_EQ(first.value(QStringLiteral("kind")).toString(), QString::fromUtf8(c.kind));
        // Only the first finding's kind is fixed; the sentence may come from any finding in the
        // list.
        bool said = false;
        for (const QJsonValue& finding : findings)
            said = said || finding.toObject().value(QStringLiteral("text")).toString().contains(sentence);
        EXPECT_TRUE(said);
        // The adapter's vendor id is "0403" for the FTDI cases and "04d8" for the rest.
        EXPECT_EQ(first.value(QStringLiteral("adapter")).toObject().value(QStringLiteral("vendorId")).toString(),
                  c.adapter == AdapterKind::Ftdi ? QStringLiteral("0403") : QStringLiteral("04d8"));
    }
}

TEST(DoctorCommand, DetailsOfAPermissionFindingAreData)
{
    devicesim::EmulatorOptions options;
    options.hitch = Hitch::PermissionDenied;
    devicesim::DeviceEmulator emulator(options);
    const CliRun json = Cli(emulator.WriteInstallationFile(), {QStringLiteral("doctor"), QStringLiteral("--json")});
    const QJsonObject finding = Findings(json).first().toObject();
    // Beyond its text, a permission finding reports as fields how access would be granted, that
    // the rule is installed, that the user is not in the group, and the node it is about.
    EXPECT_EQ(finding.value(QStringLiteral("access")).toString(), QStringLiteral("applyRule"));
    EXPECT_TRUE(finding.value(QStringLiteral("ruleInstalled")).toBool());
    EXPECT_FALSE(finding.value(QStringLiteral("userInGroup")).toBool());
    EXPECT_EQ(finding.value(QStringLiteral("adapter")).toObject().value(QStringLiteral("node")).toString(), emulator.NodePath());
}

// A failed identification says what the doctor found instead of the bare not-found line, and keeps
// that line where the doctor finds nothing to blame.
TEST(DoctorCommand, IdentifySaysTheFindingInsteadOfTheNotFoundLine)
{
    devicesim::EmulatorOptions options;
    options.hitch = Hitch::Unbound;
    devicesim::DeviceEmulator emulator(options);
    const CliRun unbound = Cli(emulator.WriteInstallationFile(), {QStringLiteral("identify")});
    EXPECT_EQ(unbound.exitCode, 1);
    // The unbound finding's sentence gains a clause saying no serial port exists, and its fix
    // follows as the last line.
    EXPECT_EQ(unbound.out, (QStringList{QStringLiteral("Söker efter enhet..."),
                                        QStringLiteral("1-ttyACM0 (tillverkarens USB-gränssnitt, 04d8:ff16) är ansluten, "
                                                       "men drivrutinen cdc_acm har inte tagit den, så ingen serieport finns."),
                                        QStringLiteral("Åtgärd: sudo modprobe cdc_acm")}));

    // After unplugging, the installation file is written again before the run. With nothing to
    // blame, identify falls back to "Kan ej hitta enheten...", still with exit 1.
    emulator.Unplug();
    const CliRun gone = Cli(emulator.WriteInstallationFile(), {QStringLiteral("identify")});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.out, (QStringList{QStringLiteral("Söker efter enhet..."), QStringLiteral("Kan ej hitta enheten...")}));
}
