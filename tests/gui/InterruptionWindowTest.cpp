#include "GuiInteraction.h"
#include "LogView.h"
#include "MainUnit.h"
#include "MainWindowChecks.h"
#include "SignalsClose.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"

#include "firmware/SavedFlashStart.h"
#include "flash/DeviceBackup.h"
#include "flash/DeviceBackupRead.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>

// The window when device work is interrupted: the question before a close, the close on a
// termination signal, the log kept after a failure when the device goes, and the offer to write
// back a flash start an interrupted firmware installation left behind.
class InterruptionWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void closingDuringWorkAsksFirstAndNoKeepsItRunning();
    void aQuestionLeftOpenUntilTheWorkEndsFollowsIt_data();
    void aQuestionLeftOpenUntilTheWorkEndsFollowsIt();
    void aSignalClosesWithoutAskingAndAnswersNoDialog();
    void aTerminationSignalCancelsAndClosesInOrder_data();
    void aTerminationSignalCancelsAndClosesInOrder();
    void failureLinesStayWhenTheDeviceGoesSuccessLinesDoNot();
    void aBrokenFlashStartIsOfferedBackAndWritten();

private:
    QTemporaryDir home;
};

namespace {

constexpr int Generous = 20000;

// A flash area map of one camera area at the start of the emulated Pelkor's flash.
void GiveMap(devicesim::DeviceEmulator& emulator)
{
    emulator.WithState([](devicesim::DeviceState& s) {
        const uint8_t map[] = {1, 1, 0, 0x00, 0x01, 0x00, 0xFF, 0x0F, 0x00, 0, 0, 0};
        std::copy(std::begin(map), std::end(map), devicesim::Flash(s).bytes.begin());
    });
}

// Answers the next message box named `name` with `button`, and says what it showed.
struct BoxAnswer {
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool seen = false;
};

void AnswerBox(const QString& name, QMessageBox::StandardButton button, BoxAnswer& seen)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->objectName() != name)
            return;
        seen.seen = true;
        seen.text = box->text();
        seen.defaultButton = box->standardButton(box->defaultButton());
        poll->deleteLater();
        box->button(button)->click();
    });
    poll->start(20);
}

} // namespace

void InterruptionWindowTest::init()
{
    QVERIFY(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
}

void InterruptionWindowTest::closingDuringWorkAsksFirstAndNoKeepsItRunning()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TVigilPelkor* device = form.ab.get();
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> finished{false};
    QVERIFY(form.RunDeviceOp([&] {
        sawCancel = WaitOnWorker([&] { return device->Cancelled.load(); });
        form.Log(QStringLiteral("avbruten"));
        finished = true;
    }));

    BoxAnswer no;
    AnswerBox(QStringLiteral("CloseQuestion"), QMessageBox::No, no);
    QVERIFY(!form.close());
    QVERIFY(no.seen);
    QVERIFY(no.text.startsWith(QStringLiteral("En uppdatering pågår")));
    QCOMPARE(no.defaultButton, QMessageBox::No);
    QVERIFY(form.FOpBusy());
    QVERIFY(!device->Cancelled);
    QVERIFY(form.isVisible());

    BoxAnswer yes;
    AnswerBox(QStringLiteral("CloseQuestion"), QMessageBox::Yes, yes);
    QVERIFY(form.close());
    QVERIFY(yes.seen);
    QVERIFY(finished);
    QVERIFY(sawCancel);
    QVERIFY(!form.FOpBusy());
    QVERIFY(!form.ab);
    QVERIFY(form.CloseCancelledWork());
    QCOMPARE(LastLine(form), QStringLiteral("avbruten"));

    // With nothing running the window closes without a question.
    TMainForm idle;
    idle.show();
    QVERIFY(idle.close());
    QVERIFY(!idle.CloseCancelledWork());
}

void InterruptionWindowTest::aQuestionLeftOpenUntilTheWorkEndsFollowsIt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Nej keeps the window") << int(QMessageBox::No) << false;
    QTest::newRow("Ja closes it") << int(QMessageBox::Yes) << true;
}

// The owner leaves the question open while the work goes on to its end: the question then says
// the work is over, and only "Ja" closes.
void InterruptionWindowTest::aQuestionLeftOpenUntilTheWorkEndsFollowsIt()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::atomic<bool> release{false};
    QVERIFY(form.RunDeviceOp([&] {
        WaitOnWorker([&] { return release.load(); });
        form.Log(QStringLiteral("Uppdatering slutförd"));
    }));

    QString asked;
    QString answered;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->objectName() != QStringLiteral("CloseQuestion"))
            return;
        if (asked.isEmpty()) {
            asked = box->text();
            release = true;
            return;
        }
        if (form.FOpBusy())
            return;
        poll.stop();
        answered = box->text();
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    poll.start(20);
    QCOMPARE(form.close(), closes);

    QVERIFY(asked.startsWith(QStringLiteral("En uppdatering pågår")));
    QVERIFY(answered.startsWith(QStringLiteral("Arbetet med enheten är avslutat")));
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(bool(form.ab), !closes);
    QVERIFY(!form.CloseCancelledWork());
    QCOMPARE(LastLine(form), QStringLiteral("Uppdatering slutförd"));
}

void InterruptionWindowTest::aSignalClosesWithoutAskingAndAnswersNoDialog()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TVigilPelkor* device = form.ab.get();
    std::atomic<bool> answered{false};
    std::atomic<bool> sawCancel{false};
    QVERIFY(form.RunDeviceOp([&] {
        // A question of the work is open when the signal comes; then another one opens.
        GuiInteraction ask(form, form.Ini, &form);
        ask.AskYesNo(QStringLiteral("Första frågan?"), MessageKind::Warning, true);
        ask.AskYesNo(QStringLiteral("Andra frågan?"), MessageKind::Warning, true);
        // A dialog Qt does not count as modal is answered too.
        form.UI([&] {
            QDialog unlisted(&form);
            QEventLoop waiting;
            connect(&unlisted, &QDialog::finished, &waiting, &QEventLoop::quit);
            unlisted.show();
            waiting.exec();
        });
        answered = true;
        sawCancel = device->Cancelled.load();
    }));
    // The signal comes while the first question is open (its own event loop runs the timer).
    bool signalled = false;
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == QStringLiteral("CloseQuestion"))
            asked = true;
        if (modal != nullptr && !signalled) {
            signalled = true;
            form.CloseOnSignal();
        }
    });
    watch.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(!form.ab, Generous);

    QVERIFY(answered);
    QVERIFY(sawCancel);
    QVERIFY(!asked);
    QVERIFY(!form.isVisible());
    QVERIFY(form.CloseCancelledWork());
}

void InterruptionWindowTest::aTerminationSignalCancelsAndClosesInOrder_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// A real signal, as at logout or from kill: without its handler it would end this test program.
void InterruptionWindowTest::aTerminationSignalCancelsAndClosesInOrder()
{
    QFETCH(int, number);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const SignalsClose terminations([&form] { form.CloseOnSignal(); });
    TVigilPelkor* device = form.ab.get();
    std::atomic<bool> sawCancel{false};
    QVERIFY(form.RunDeviceOp([&] {
        sawCancel = WaitOnWorker([&] { return device->Cancelled.load(); });
        form.Log(QStringLiteral("återställd"));
    }));

    QCOMPARE(::raise(number), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!form.ab, Generous);
    QVERIFY(sawCancel);
    QVERIFY(!form.isVisible());
    QCOMPARE(LastLine(form), QStringLiteral("återställd"));
    QCOMPARE(form.ExitStatus(), 1);
}

void InterruptionWindowTest::failureLinesStayWhenTheDeviceGoesSuccessLinesDoNot()
{
    devicesim::DeviceEmulator emulator;
    devicesim::DeviceProfile profile;
    profile.softwareConfig = 0x06;
    devicesim::ApplyProfile(emulator, profile);
    GiveMap(emulator);
    TMainForm form(WithDeviceRoots({}, emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Start();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_UpdateDatabase->isEnabled(), Generous);

    // No vendor's server in this installation: the update fails with its reason.
    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && form.Button_UpdateDatabase->isEnabled(), Generous);
    const QString failed = QStringLiteral("Fel vid hämtning av databas.");
    QVERIFY(LogHolds(form, failed));
    emulator.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(form.Label1->text(), QStringLiteral("Frånkopplad"), Generous);
    QVERIFY(LogHolds(form, failed));

    // Plugged in again, the lines are still there until the next operation starts, and that
    // operation's success lines go with the device.
    emulator.Replug();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_Information->isEnabled(), Generous);
    QVERIFY(LogHolds(form, failed));
    QTest::mouseClick(form.Button_Information, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && LogHolds(form, QStringLiteral("Klart!")), Generous);
    QVERIFY(!LogHolds(form, failed));
    emulator.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(form.Memo1->LineCount(), 0, Generous);
}

void InterruptionWindowTest::aBrokenFlashStartIsOfferedBackAndWritten()
{
    devicesim::DeviceEmulator emulator;
    devicesim::DeviceProfile profile;
    profile.softwareConfig = 0x06;
    devicesim::ApplyProfile(emulator, profile);
    // The flash start as a firmware installation saved it, then overwritten by an image that was
    // never taken over: the device has no flash area map any more.
    GiveMap(emulator);
    std::vector<uint8_t> start;
    uint32_t pagesize = 0;
    emulator.WithState([&](devicesim::DeviceState& s) {
        devicesim::FlashMemory& flash = devicesim::Flash(s);
        pagesize = flash.pagesize;
        start.assign(flash.bytes.begin(), flash.bytes.begin() + 2 * pagesize);
    });
    {
        TVigilPelkor reader(WithDeviceRoots({}, emulator));
        QVERIFY(reader.Connect(true, false, false, true));
        QVERIFY(reader.LoadPelkorFlashMap(0, nullptr));
        DeviceBackup saved = BackupHeader(reader);
        saved.FlashRanges = {{0, 0, uint32_t(start.size())}};
        saved.Flash = QByteArray(reinterpret_cast<const char*>(start.data()), qsizetype(start.size()));
        reader.Disconnect();
        QString error;
        QVERIFY2(!SavedFlashStart::Write(saved, error).isEmpty(), qPrintable(error));
    }
    emulator.WithState([&](devicesim::DeviceState& s) {
        std::fill_n(devicesim::Flash(s).bytes.begin(), 2 * pagesize, uint8_t(0x3C));
    });

    TMainForm form(WithDeviceRoots({}, emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    BoxAnswer offer;
    AnswerBox(QStringLiteral("RestoreOffer"), QMessageBox::Yes, offer);
    form.Start();
    QTRY_VERIFY_WITH_TIMEOUT(offer.seen, Generous);
    QVERIFY(offer.text.startsWith(QStringLiteral("Enhetens flashminne saknar en giltig flashkarta")));
    QVERIFY(offer.text.contains(QStringLiteral("flashstart-")));
    QCOMPARE(offer.defaultButton, QMessageBox::Yes);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && LogHolds(form, QStringLiteral("Flashminnet är återställt")), Generous);
    const std::vector<uint8_t> now = FlashBytes(emulator);
    QVERIFY(std::equal(start.begin(), start.end(), now.begin()));
}

QTEST_MAIN(InterruptionWindowTest)
#include "InterruptionWindowTest.moc"
