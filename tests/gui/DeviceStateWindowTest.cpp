#include "LogView.h"
#include "MainUnit.h"
#include "MainWindowChecks.h"
#include "ValueProgressBar.h"

#include "DeviceEmulator.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "ProfileOptions.h"

#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// The main window as the device comes and goes: the buttons follow the device also when it goes
// while an operation ends, and the bar is left empty by an identification of any family.
class DeviceStateWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsStayOffWhenTheDeviceGoesAsAnOperationEnds();
    void theIdleBarIsEmptyForEveryFamily_data();
    void theIdleBarIsEmptyForEveryFamily();

private:
    QTemporaryDir home;
};

namespace {

constexpr int Generous = 30000;

// An emulated device made from the emulator program's own options ("--model 2").
std::unique_ptr<devicesim::DeviceEmulator> Emulator(QStringList args)
{
    devicesim::EmulatorOptions options;
    devicesim::DeviceProfile profile;
    QString error;
    if (!devicesim::TakeProfileOptions(args, options, profile, error))
        qFatal("%s", qPrintable(error));
    auto emulator = std::make_unique<devicesim::DeviceEmulator>(options);
    devicesim::ApplyProfile(*emulator, profile);
    return emulator;
}

} // namespace

void DeviceStateWindowTest::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
}

// The watcher started at an operation's end may find the device gone before that end comes
// through; the buttons must then stay off. The unplug lands at a different moment of the
// operation each round, so a race that is lost one time in three shows.
void DeviceStateWindowTest::buttonsStayOffWhenTheDeviceGoesAsAnOperationEnds()
{
    auto emulator = Emulator({QStringLiteral("--model"), QStringLiteral("1")});
    TMainForm form(WithDeviceRoots({}, *emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Start();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_Information->isEnabled(), Generous);
    // The race made certain: the work starts the watcher again and is slow to end, and the
    // watcher finds the device gone meanwhile.
    QVERIFY(form.RunDeviceOp([&] {
        form.Stop();
        emulator->Unplug();
        form.Avslut(false, {});
        QThread::msleep(500);
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), Generous);
    QCOMPARE(form.Label1->text(), QStringLiteral("Frånkopplad"));
    QVERIFY(NoneEnabled(form));
    emulator->Replug();
    for (int round = 0; round < 12; ++round) {
        QTRY_VERIFY_WITH_TIMEOUT(form.Button_Information->isEnabled(), Generous);
        QTest::mouseClick(form.Button_Information, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() || LogHolds(form, QStringLiteral("Söker efter enhet...")), Generous);
        QTest::qWait(round * 7);
        emulator->Unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && form.Label1->text() == QStringLiteral("Frånkopplad"), Generous);
        // Whatever was still on its way to the window has arrived.
        QTest::qWait(150);
        QVERIFY2(NoneEnabled(form), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(form.Label1->text(), QStringLiteral("Frånkopplad"));
        emulator->Replug();
    }
}

void DeviceStateWindowTest::theIdleBarIsEmptyForEveryFamily_data()
{
    QTest::addColumn<QStringList>("device");
    QTest::newRow("Pelkor") << QStringList{};
    QTest::newRow("Vigilnav model 1") << QStringList{QStringLiteral("--model"), QStringLiteral("1")};
    QTest::newRow("Vigilnav model 2") << QStringList{QStringLiteral("--model"), QStringLiteral("2")};
    QTest::newRow("Vigilnav model 3") << QStringList{QStringLiteral("--model"), QStringLiteral("3")};
}

// What the identification reads is not an operation's progress: the bar stays empty, also after
// a replug.
void DeviceStateWindowTest::theIdleBarIsEmptyForEveryFamily()
{
    QFETCH(QStringList, device);
    auto emulator = Emulator(device);
    TMainForm form(WithDeviceRoots({}, *emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Start();
    for (int plugged = 0; plugged < 2; ++plugged) {
        QTRY_VERIFY_WITH_TIMEOUT(form.Button_Information->isEnabled(), Generous);
        QTest::qWait(100);
        QCOMPARE(form.ProgressBar1->text(), QStringLiteral("0,0\u00a0%"));
        emulator->Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(form.Label1->text(), QStringLiteral("Frånkopplad"), Generous);
        emulator->Replug();
    }
}

QTEST_MAIN(DeviceStateWindowTest)
#include "DeviceStateWindowTest.moc"
