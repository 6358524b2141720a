/*
 * Exercises TMainForm, with no device or over an emulated one. The tests cover its fixed layout
 * and disabled buttons at start, and how RunDeviceOp runs work on another thread while the log and
 * progress bar keep updating. They also check that a second operation or stray click is ignored
 * while FOpBusy, that an escaping exception becomes one log line, and how calls made through ab
 * reach Memo1 and ProgressBar1. initTestCase runs before every other slot: it points HOME at a
 * temporary directory held for the whole test object and sets a Swedish default locale, which
 * every percentage text below depends on.
 */
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "LogView.h"
#include "MainWindowChecks.h"
#include "MainUnit.h"
#include "ValueProgressBar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <stdexcept>

namespace {

// Upper bound in milliseconds for the QTRY waits on worker operations and on the watcher.
constexpr int Generous = 20000;

// Maps the widget's own origin into window coordinates and keeps the widget's size. Geometry
// checks then compare against the window, whatever layouts lie between.
QRect InWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Records how many log lines were shown when a button was switched on.
class LinesWhenEnabled : public QObject {
public:
    // Installs itself as the button's event filter, so it must exist before the button is enabled
    // again. The button and the log must outlive it, since only raw pointers are kept.
    LinesWhenEnabled(QPushButton* watchedButton, const TLogView* watchedLog)
        : button(watchedButton)
        , log(watchedLog)
    {
        button->installEventFilter(this);
    }
    // Stays -1 until the button is seen switched on. Each later enabling overwrites it with the
    // line count at that moment.
    int lines = -1;

protected:
    // EnabledChange fires both on enabling and on disabling, so isEnabled selects the enabling.
    // The count is read inside the event, before any later lines arrive. Returning false lets the
    // event still reach the button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == button && event->type() == QEvent::EnabledChange && button->isEnabled())
            lines = log->LineCount();
        return false;
    }

private:
    QPushButton* button;
    const TLogView* log;
};

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensWithItsLayoutAndEveryButtonDisabled();
    void workerFloodsLogAndBarWhileTheWindowKeepsAnswering();
    void secondOperationWhileBusyIsIgnored();
    void escapingExceptionIsOneLineAndTheButtonsReturn();
    void enableButtonsFollowsTheLoggerRule();
    void progressReachesTheBarOnlyAtTheEndsOrAfterTheThrottle();
    void progressShowsTheShareDoneAndEmptiesWhenTheDeviceGoesAway();
    void emptyTextsAndHiddenOutput();
    void buttonsWithoutADialogRunTheirFlowsFromACleanLog();

private:
    // A member, so that the directory HOME points at lives while every slot runs.
    QTemporaryDir home;
};

void MainFormTest::initTestCase()
{
    // The windows read and write the user's settings file in HOME.
    QVERIFY(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    // The bar's percentages are checked as a Swedish owner reads them.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
}

// Width is pinned at 554 because minimum and maximum are equal, and height starts at 480. All
// eight device buttons sit at their captions and rectangles and are disabled. The read-only log
// holds one non-empty line, and the bar out of 100 reads 0,0 with a no-break space before the
// percent sign.
void MainFormTest::opensWithItsLayoutAndEveryButtonDisabled()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("PelkorLoader 6.21 260728"));
    QCOMPARE(form.size(), QSize(554, 480));
    QCOMPARE(form.minimumWidth(), 554);
    QCOMPARE(form.maximumWidth(), 554);
    QCOMPARE(form.minimumHeight(), 480);

    const struct {
        QPushButton* button;
        QString caption;
        QRect geometry;
    } buttons[] = {
        {form.Button_UpdateDatabase, QStringLiteral("Uppdatera Databasen"), {8, 8, 265, 33}},
        {form.Button_Settings, QStringLiteral("Inställningar"), {280, 8, 265, 33}},
        {form.Button_UpdateFirmware, QStringLiteral("Uppdatera firmware (programvara)"), {8, 48, 265, 33}},
        {form.Button_Information, QStringLiteral("Visa information"), {281, 47, 265, 33}},
        {form.Button_ListLogg, QStringLiteral("Lista Körjournal"), {8, 88, 265, 33}},
        {form.Button_ResetInformation, QStringLiteral("Nollställ information / Ändra pinkod"), {280, 88, 266, 33}},
        {form.Button_DeleteLogg, QStringLiteral("Radera Körjournal"), {8, 128, 265, 33}},
        {form.Button_Extra_SpeedCams, QStringLiteral("Egna och Extra kamerapositioner"), {280, 128, 265, 33}},
    };
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), b.caption);
        QCOMPARE(InWindow(b.button, &form), b.geometry);
        QVERIFY(!b.button->isEnabled());
    }

    QCOMPARE(form.Memo1->LineCount(), 1);
    QVERIFY(!form.Memo1->Line(0).isEmpty());
    QVERIFY(form.Memo1->isReadOnly());
    QCOMPARE(form.Label1->text(), QStringLiteral("Initierar..."));
    QVERIFY(!form.statusBar()->isSizeGripEnabled());
    QCOMPARE(form.statusBar()->height(), 22);
    QCOMPARE(form.ProgressBar1->Max(), 100.0);
    QCOMPARE(form.ProgressBar1->Value(), 0.0);
    QCOMPARE(form.ProgressBar1->text(), QStringLiteral("0,0\u00a0%"));
    QCOMPARE(InWindow(form.Memo1, &form), QRect(8, 169, 538, 255));
    QCOMPARE(InWindow(form.ProgressBar1, &form), QRect(8, 432, 538, 20));

    // Only the height follows the user: the log grows, the bar stays at the bottom.
    form.resize(700, 600);
    // Asking for 700 by 600 gives 554 by 600. The extra 120 pixels of height all go to the log,
    // from 255 to 375, and the bar moves down by the same 120, from 432 to 552.
    QTRY_COMPARE(form.size(), QSize(554, 600));
    QTRY_COMPARE(InWindow(form.Memo1, &form), QRect(8, 169, 538, 375));
    QCOMPARE(InWindow(form.ProgressBar1, &form), QRect(8, 552, 538, 20));
}

void MainFormTest::workerFloodsLogAndBarWhileTheWindowKeepsAnswering()
{
    TMainForm form;
    form.show();
    TVigilPelkor* device = form.ab.get();

    // The timer runs on the user-interface thread: it only ticks while that thread is free.
    std::atomic<int> ticks{0};
    // Written by the timer on the user-interface thread and read by the worker, so it is atomic.
    std::atomic<double> barSeen{0};
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        barSeen = form.ProgressBar1->Value();
    });
    timer.start();

    constexpr int lines = 4000;
    constexpr int half = lines / 2;
    // Expects 1 + 4000 lines when the buttons come back: the log's starting line plus every worker
    // line. This shows the buttons return only after all output has arrived.
    LinesWhenEnabled buttonsBack(form.Button_UpdateDatabase, form.Memo1);
    std::atomic<bool> windowShowedHalf{false};
    // Set on the worker and compared on the user-interface thread afterwards.
    std::atomic<QThread*> workThread{nullptr};
    QVERIFY(form.RunDeviceOp([&] {
        workThread = QThread::currentThread();
        for (int i = 1; i <= lines; ++i) {
            form.Log(QStringLiteral("Rad %1").arg(i));
            device->SetProgress(i, lines);
            if (i == half) {
                // Past the throttle for certain, then wait until the window itself shows it.
                QThread::msleep(60);
                device->SetProgress(i, lines);
                const int before = ticks;
                windowShowedHalf = WaitOnWorker([&] { return barSeen == half && ticks > before + 2; });
            }
        }
    }));
    // Checked straight after RunDeviceOp returns true, while the worker may still be running. The
    // buttons are already off by then.
    QVERIFY(NoneEnabled(form));
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), Generous);

    QVERIFY(windowShowedHalf);
    QCOMPARE(buttonsBack.lines, 1 + lines);
    QVERIFY(workThread != form.thread());
    QCOMPARE(form.Memo1->LineCount(), 1 + lines);
    QCOMPARE(LastLine(form), QStringLiteral("Rad %1").arg(lines));
    // Once the operation has ended the bar is empty again, ready for the next one.
    QCOMPARE(form.ProgressBar1->Value(), 0.0);
    QCOMPARE(form.ProgressBar1->text(), QStringLiteral("0,0\u00a0%"));
    QVERIFY(form.Button_UpdateDatabase->isEnabled());
}

void MainFormTest::secondOperationWhileBusyIsIgnored()
{
    TMainForm form;
    form.show();
    form.EnableButtons();
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    // The first body blocks until release is set, so FOpBusy stays true through every attempt
    // below.
    QVERIFY(form.RunDeviceOp([&] {
        WaitOnWorker([&] { return release.load(); });
        ++runs;
    }));
    QVERIFY(form.FOpBusy());
    QVERIFY(NoneEnabled(form));

    const int lines = form.Memo1->LineCount();
    // Returns false without running its body. Otherwise runs would end at 101 instead of 1.
    QVERIFY(!form.RunDeviceOp([&] { runs += 100; }));
    // Clicks that slip through before the buttons are disabled change nothing either.
    form.Button_UpdateDatabaseClick();
    form.Button_UpdateFirmwareClick();
    form.Button_InformationClick();
    // Release happens only after the refused attempts, so each of them meets a busy form.
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), Generous);

    QCOMPARE(runs.load(), 1);
    QCOMPARE(form.Memo1->LineCount(), lines);
    QVERIFY(form.Button_UpdateDatabase->isEnabled());
}

// An exception escaping the worker body ends the operation with one line made of Oväntat fel, the
// exception type and its text. For example, runtime_error with the text trasig gives the expected
// line, directly after the line logged before the throw.
void MainFormTest::escapingExceptionIsOneLineAndTheButtonsReturn()
{
    TMainForm form;
    form.show();

    QVERIFY(form.RunDeviceOp([&] {
        form.Log(QStringLiteral("före"));
        throw std::runtime_error("trasig");
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), Generous);
    QCOMPARE(form.Memo1->Line(form.Memo1->LineCount() - 2), QStringLiteral("före"));
    QCOMPARE(LastLine(form), QStringLiteral("Oväntat fel: std::runtime_error: trasig"));
    QVERIFY(form.Button_UpdateDatabase->isEnabled());

    // A dialog runs on the user-interface thread while the worker waits for its answer; one that
    // throws reaches the worker, not the event loop.
    QThread* dialogThread = nullptr;
    QVERIFY(form.RunDeviceOp([&] {
        int answer = 0;
        // The answer is logged after UI returns, so the line reads svar 7 only if UI runs the
        // lambda on the window's thread and waits for it.
        form.UI([&] {
            dialogThread = QThread::currentThread();
            answer = 7;
        });
        form.Log(QStringLiteral("svar %1").arg(answer));
        // Thrown on the user-interface thread, it comes back out of UI into the worker and gets
        // the same one-line report.
        form.UI([] { throw std::invalid_argument("ogiltigt svar"); });
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), Generous);
    QCOMPARE(dialogThread, form.thread());
    QCOMPARE(form.Memo1->Line(form.Memo1->LineCount() - 2), QStringLiteral("svar 7"));
    QCOMPARE(LastLine(form), QStringLiteral("Oväntat fel: std::invalid_argument: ogiltigt svar"));
}

// EnableButtons turns on the drive-log buttons only while ab->IsLogger is true. With it false they
// are not turned off again, so only DisableButtons clears them.
void MainFormTest::enableButtonsFollowsTheLoggerRule()
{
    TMainForm form;
    form.ab->IsLogger = false;
    form.EnableButtons();
    QVERIFY(form.Button_UpdateDatabase->isEnabled());
    QVERIFY(!form.Button_ListLogg->isEnabled());
    QVERIFY(!form.Button_DeleteLogg->isEnabled());

    form.ab->IsLogger = true;
    form.EnableButtons();
    QVERIFY(form.Button_ListLogg->isEnabled());
    QVERIFY(form.Button_DeleteLogg->isEnabled());

    // A device without logbook leaves them as they were.
    form.ab->IsLogger = false;
    form.EnableButtons();
    QVERIFY(form.Button_ListLogg->isEnabled());
    form.DisableButtons();
    QVERIFY(NoneEnabled(form));
}

// A call at 0 or at max reaches the bar at once, and a new max is taken with it. A call in
// between, made within 50 ms of the last report, is dropped. A value above max is clamped, so 500
// of 400 shows 400.
void MainFormTest::progressReachesTheBarOnlyAtTheEndsOrAfterTheThrottle()
{
    TMainForm form;
    TVigilPelkor& ab = *form.ab;
    TValueProgressBar& bar = *form.ProgressBar1;

    ab.SetProgress(0, 200);
    QCOMPARE(bar.Max(), 200.0);
    QCOMPARE(bar.Value(), 0.0);
    ab.SetProgress(200, 200);
    QCOMPARE(bar.Value(), 200.0);

    // The throttle clock restarted on the last update; whether the next call comes within 50 ms
    // decides exactly what the bar shows.
    const bool withinThrottle = ab.FBarSW.SinceLastReportMs() < 45;
    ab.SetProgress(50, 200);
    if (withinThrottle)
        QCOMPARE(bar.Value(), 200.0);

    // After 60 ms the throttle has passed, so the middle value 50 must show.
    QTest::qWait(60);
    ab.SetProgress(50, 200);
    QCOMPARE(bar.Value(), 50.0);
    ab.SetProgress(0, 400);
    QCOMPARE(bar.Max(), 400.0);
    QCOMPARE(bar.Value(), 0.0);
    ab.SetProgress(500, 400);
    QCOMPARE(bar.Value(), 400.0);
}

// The text is the share done to one decimal with a Swedish comma. For example, 1 of 3 gives 33,3,
// 162 of 659258 is about 0.025 percent and rounds to 0,0, and a max of 0 shows 0,0. RemovedHandler
// empties the bar again.
void MainFormTest::progressShowsTheShareDoneAndEmptiesWhenTheDeviceGoesAway()
{
    TMainForm form;
    const struct {
        qint64 value;
        qint64 max;
        QString text;
    } cases[] = {
        {0, 0, QStringLiteral("0,0\u00a0%")},
        {162, 659258, QStringLiteral("0,0\u00a0%")},
        {1, 3, QStringLiteral("33,3\u00a0%")},
        {50, 200, QStringLiteral("25,0\u00a0%")},
        {2, 2, QStringLiteral("100,0\u00a0%")},
        {659258, 659258, QStringLiteral("100,0\u00a0%")},
    };
    for (const auto& c : cases) {
        form.SetBar(c.value, c.max);
        QCOMPARE(form.ProgressBar1->text(), c.text);
    }
    form.RemovedHandler();
    QCOMPARE(form.ProgressBar1->Value(), 0.0);
    QCOMPARE(form.ProgressBar1->text(), QStringLiteral("0,0\u00a0%"));
}

void MainFormTest::emptyTextsAndHiddenOutput()
{
    TMainForm form;
    TVigilPelkor& ab = *form.ab;
    const int lines = form.Memo1->LineCount();

    ab.ShowMemo(QString());
    QCOMPARE(form.Memo1->LineCount(), lines);
    form.Log(QString());
    ab.AddStatus(QString());
    QCOMPARE(form.Memo1->LineCount(), lines + 2);
    QCOMPARE(LastLine(form), QString());

    form.LogClear();
    QCOMPARE(form.Memo1->LineCount(), 0);
    form.Log(QString());
    form.Log(QStringLiteral("andra raden"));
    QCOMPARE(form.Memo1->LineCount(), 2);
    QCOMPARE(form.Memo1->Line(0), QString());
    QCOMPARE(form.Memo1->Line(1), QStringLiteral("andra raden"));

    ab.HideVisual();
    ab.ShowMemo(QStringLiteral("dold"));
    ab.AddStatus(QStringLiteral("dold"));
    ab.SetProgress(100, 100);
    QCOMPARE(form.Memo1->LineCount(), 2);
    QCOMPARE(form.ProgressBar1->Value(), 0.0);
    ab.RestoreVisual();
    ab.ShowMemo(QStringLiteral("synlig"));
    ab.SetProgress(100, 100);
    QCOMPARE(LastLine(form), QStringLiteral("synlig"));
    QCOMPARE(form.ProgressBar1->Value(), 100.0);
}

void MainFormTest::buttonsWithoutADialogRunTheirFlowsFromACleanLog()
{
    // A Pelkor with cameras and a drive log: the watcher enables every button, and after each
    // operation the restarted watcher finds it still there.
    devicesim::DeviceEmulator emulator;
    devicesim::DeviceProfile profile;
    profile.softwareConfig = 0x06;
    devicesim::ApplyProfile(emulator, profile);
    TMainForm form(WithDeviceRoots({}, emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Start launches the watcher. Enabling the list button is the sign that the watcher has found
    // the device with its drive log.
    form.Start();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_ListLogg->isEnabled(), Generous);

    // The firmware update and the drive-log flows run from a clean log and give the buttons back.
    // The others open their dialogs and have tests of their own (UpdateDatabaseButtonTest,
    // ExtraCamFormTest, SettingsFormTest, PinFormTest and the flow tests).
    // Whatever they ask is answered with Cancel.
    QTimer cancel;
    // Polls because each flow's dialog runs its own modal loop, which a direct call would never
    // return from.
    connect(&cancel, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    cancel.start(100);
    for (QPushButton* button : {form.Button_UpdateFirmware, form.Button_ListLogg, form.Button_DeleteLogg}) {
        // The marker is logged before each click. The wait ends only when the marker is gone,
        // which shows the flow cleared the log before writing its own lines.
        form.Log(QStringLiteral("före"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && !LogHolds(form, QStringLiteral("före")), Generous);
        QVERIFY(LogHolds(form, QStringLiteral("Söker efter enhet...")));
        // The button returns only once the restarted watcher has found the device again.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Generous);
    }
}

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
