/*
 * Starts the main window against a local vendor server fixture and often an emulated device,
 * checking the start-up checks, device detection, the ways the program ends, notices and saved
 * geometry. init gives each slot a fresh server, a temporary settings file, a firmware file and a
 * control file whose minimum and current versions match; cleanup drops them and the config
 * variable. Dialogs that open during start-up are found by DialogAnswerer, which polls the
 * top-level windows and answers each one once. Most waits use the QTRY macros, because the checks
 * and the device watcher progress only while the event loop keeps turning.
 */
#include "LogView.h"
#include "MainWindowChecks.h"
#include "MainUnit.h"
#include "NewVersionForm.h"
#include "NewsForm.h"
#include "SignalsClose.h"

#include "EmulatorFixture.h"
#include "PlainHttpServer.h"
#include "VendorFixture.h"

#include "common/LocaleFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Timeout in milliseconds for waits on server round trips and device detection.
constexpr int Generous = 30000;
// How long a close during the start-up checks may take at most: far below the request deadline
// the tests set, so only a close that waits for the server goes over it.
constexpr int CloseBound = 10000;
// In seconds: six times CloseBound's 10 s, so a request that ends early can only have been ended
// by the close.
constexpr int LongDeadlineSeconds = 60;

// Builds the control file the window reads at start-up: CRLF lines with the minimum version, the
// current version and the installer address, then one MESSAGE line for each notice file name.
QByteArray ControlFile(const QString& minimum, const QString& current, const QStringList& messages = {},
                       const QString& installer = QStringLiteral("https://127.0.0.1:1/ny.pkg"))
{
    QString text = QStringLiteral("MIN_MAC_VER %1\r\nCURRENT_MAC_VER %2\r\nLATEST_MAC64_SOFT %3\r\n")
                       .arg(minimum, current, installer);
    for (const QString& name : messages)
        text += QStringLiteral("MESSAGE %1\r\n").arg(name);
    return text.toLatin1();
}

// Answers whatever dialog opens with `answer`, and records each one's kind and text.
class DialogAnswerer : public QObject {
public:
    // Every 20 ms, scans the top-level windows for a visible message box, notice window or
    // new-version window not yet seen. It records the window's kind and text in shown, passes it
    // to the answer callback and handles at most one per tick.
    explicit DialogAnswerer(std::function<void(QWidget*)> answerWith)
        : answer(std::move(answerWith))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || seen.contains(window))
                    continue;
                if (qobject_cast<QMessageBox*>(window) || qobject_cast<TNewsForm*>(window)
                    || qobject_cast<TNewVersionForm*>(window)) {
                    seen << window;
                    if (auto* box = qobject_cast<QMessageBox*>(window))
                        shown << QStringLiteral("meddelande: ") + box->text();
                    else if (auto* news = qobject_cast<TNewsForm*>(window))
                        shown << (news->Memo1->isVisible() ? QStringLiteral("text: ") + news->Memo1->toPlainText().trimmed()
                                                           : QStringLiteral("webb"));
                    else
                        shown << QStringLiteral("ny version");
                    answer(window);
                    return;
                }
            }
        });
        timer.start(20);
    }
    // A window that is shown again (the notice window serves every notice) counts anew.
    void Forget(QWidget* window) { seen.removeAll(window); }

    QStringList shown;

private:
    std::function<void(QWidget*)> answer;
    QTimer timer;
    QList<QWidget*> seen;
};

// Clicks OK on a message box or a notice window; any other window is left alone.
void ClickOk(QWidget* window)
{
    if (auto* box = qobject_cast<QMessageBox*>(window))
        box->button(QMessageBox::Ok)->click();
    else if (auto* news = qobject_cast<TNewsForm*>(window))
        news->OK->click();
}

} // namespace

class StartupWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithoutADeviceThenFindsRemembersAndLosesIt();
    void serverDownShowsTheMessageAndEndsTheProgram();
    void theWindowKeepsAnsweringWhileTheServerTakesItsTime();
    void closingDuringTheChecksEndsTheirRequestAtOnce_data();
    void closingDuringTheChecksEndsTheirRequestAtOnce();
    void closingWhileTheNewVersionDownloadsEndsItAtOnce();
    void newVersionWindowGoesOnOnlyWhenAllowed();
    void noticesShowInTheirKindAndADismissedOneStaysAway();
    void stoppingTheWatcherWhileItWaitsForTheWindowDoesNotHang();
    void geometryIsPulledIntoTheWorkAreaAndSavedOnClose();

private:
    std::unique_ptr<VendorFixture> vendor;
    std::unique_ptr<QTemporaryDir> home;
    QString settingsFile;

    // Each window uses the slot's settings file. Slots that call Start themselves, or need no
    // server, pass false to skip the start-up checks.
    std::unique_ptr<TMainForm> Window(const InstallationSettings& installation, bool startupChecks = true)
    {
        auto form = std::make_unique<TMainForm>(installation, MainFormOptions{settingsFile, startupChecks});
        form->show();
        return form;
    }
};

void StartupWindowTest::init()
{
    vendor = std::make_unique<VendorFixture>();
    home = std::make_unique<QTemporaryDir>();
    // A fresh settings file for each slot keeps the remembered device and the window position from
    // carrying over between slots.
    settingsFile = home->filePath(QStringLiteral("PelkorLoader.ini"));
    vendor->Serve(QStringLiteral("logger.txt"), "PELKOR_FW 500\r\n");
    // The minimum and current versions are equal, so no new-version window opens at start-up.
    vendor->Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0615")));
}

void StartupWindowTest::cleanup()
{
    // Only the download slot sets this; clearing it every time keeps the other slots on the
    // default folders.
    qunsetenv("XDG_CONFIG_HOME");
    vendor.reset();
    home.reset();
}

void StartupWindowTest::startsWithoutADeviceThenFindsRemembersAndLosesIt()
{
    devicesim::DeviceEmulator emulator;
    // The device starts unplugged, so the window first reports that none is attached.
    emulator.Unplug();
    DialogAnswerer dialogs(ClickOk);
    const InstallationSettings installation = WithDeviceRoots(vendor->Installation(), emulator);
    auto form = Window(installation);
    QCOMPARE(form->Label1->text(), QStringLiteral("Initierar..."));

    QTRY_COMPARE_WITH_TIMEOUT(form->Label1->text(), QStringLiteral("Ej ansluten"), Generous);
    QVERIFY(NoneEnabled(*form));
    // The last log line gives the date of the fixture's camera database, formatted for the locale.
    QCOMPARE(form->Memo1->Line(form->Memo1->LineCount() - 1),
             QStringLiteral("Databasen för fartkameror är senast uppdaterad: ") + FormatShortDate(QDate(2026, 1, 10)));

    emulator.Replug();
    // After the replug, the device identity appears in the label, is stored under Unit/ID and
    // copied to the clipboard, and exactly one log call reaches the server.
    QTRY_VERIFY_WITH_TIMEOUT(form->Label1->text().endsWith(QStringLiteral(", ID: 0x0012345678ABCDEF")), Generous);
    QCOMPARE(form->DeviceStatus(), DeviceStatusEnum::Attached);
    QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("Unit/ID")).toString(),
             QStringLiteral("0x0012345678ABCDEF"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0x0012345678ABCDEF"));
    QVERIFY(form->Button_UpdateDatabase->isEnabled());
    QVERIFY(form->Button_Information->isEnabled());
    QVERIFY(form->Button_ResetInformation->isEnabled());
    QCOMPARE(vendor->CallsTo(QStringLiteral("/api/Server.dll/datasnap/rest/TServerMethods1/\"Log\"")).size(), 1);
    QVERIFY(dialogs.shown.isEmpty()); // no notices, no new version, firmware new enough

    emulator.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(form->Label1->text(), QStringLiteral("Frånkopplad"), Generous);
    // Unplugging empties the log and disables every button again.
    QCOMPARE(form->Memo1->LineCount(), 0);
    QVERIFY(NoneEnabled(*form));
    form->close();
    form.reset();

    // The next run without the device names the one seen last.
    auto again = Window(installation);
    QTRY_COMPARE_WITH_TIMEOUT(again->Label1->text(),
                              QStringLiteral("Ej ansluten, senast anslutna enhet: 0x0012345678ABCDEF"), Generous);
}

void StartupWindowTest::serverDownShowsTheMessageAndEndsTheProgram()
{
    // Removing the control file makes the server answer 404, which the window treats as a server
    // it cannot reach.
    QFile::remove(vendor->Server().DataFolder() + QStringLiteral("/pelkor.txt"));
    DialogAnswerer dialogs(ClickOk);
    auto form = Window(vendor->Installation());
    QTRY_VERIFY_WITH_TIMEOUT(form->Terminated(), Generous);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), Generous);
    // The specified line, and on the next the reason the server was not reached.
    QCOMPARE(dialogs.shown.size(), 1);
    const QStringList lines = dialogs.shown.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("meddelande: Programmet kunde inte ansluta till Rurureda server. "
                                           "Kontrollera internetanslutning och eventuell brandvägg"));
    QVERIFY2(lines.last().contains(QStringLiteral("404")), qPrintable(lines.last()));
    QVERIFY(form->Watcher() == nullptr);
    QCOMPARE(form->Label1->text(), QStringLiteral("Initierar..."));
    QCOMPARE(form->ExitStatus(), 1); // a script that started the program learns it failed
}

void StartupWindowTest::theWindowKeepsAnsweringWhileTheServerTakesItsTime()
{
    vendorsim::Fault stall;
    stall.What = vendorsim::Fault::Stall;
    vendor->Server().SetFault(QStringLiteral("/pelkor.txt"), stall);
    DialogAnswerer dialogs(ClickOk);
    auto form = Window(vendor->Installation());
    // Once the start-up timer has gone off the checks wait for an answer that does not come, and
    // this thread goes on serving events all the same.
    QTRY_VERIFY_WITH_TIMEOUT(!form->Timer2.isActive(), Generous);
    bool served = false;
    // A zero-delay callback queued on the window runs only if the event loop is not blocked by the
    // stalled request.
    QTimer::singleShot(0, form.get(), [&] { served = true; });
    QTRY_VERIFY(served);
    QVERIFY(!form->Terminated());
    QCOMPARE(form->Label1->text(), QStringLiteral("Initierar..."));

    // The server goes away: the checks end as for a server that cannot be reached.
    vendor->Server().Stop();
    // Stopping the server ends the stalled request, and the program ends with exactly one message,
    // as in the 404 case.
    QTRY_VERIFY_WITH_TIMEOUT(form->Terminated(), Generous);
    QCOMPARE(dialogs.shown.size(), 1);
}

void StartupWindowTest::closingDuringTheChecksEndsTheirRequestAtOnce_data()
{
    QTest::addColumn<int>("signal");
    // In row 0 the test closes the window itself; in the SIGTERM row the signal reaches the window
    // through SignalsClose.
    QTest::newRow("stängt av ägaren") << 0;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// A server that took the request and sends a byte now and then never stalls: only its deadline
// would end the request. Closing the window, or a termination signal, ends it at once instead.
void StartupWindowTest::closingDuringTheChecksEndsTheirRequestAtOnce()
{
    QFETCH(int, signal);
    PlainHttpServer trickling(&PlainHttpServer::Trickle);
    InstallationSettings installation = vendor->Installation();
    installation.WebServer = trickling.Url(QString());
    installation.RequestDeadlineSeconds = LongDeadlineSeconds;
    DialogAnswerer dialogs(ClickOk);
    auto form = Window(installation);
    // The signal hook is installed only for the SIGTERM row and stays in place until the slot
    // ends.
    std::optional<SignalsClose> terminations;
    if (signal != 0)
        terminations.emplace([&form] { form->CloseOnSignal(); });
    // Waits until the trickling server holds the request, so the close falls in the middle of it.
    QTRY_COMPARE_WITH_TIMEOUT(trickling.Requests().size(), 1, Generous);

    QElapsedTimer clock;
    clock.start();
    if (signal != 0)
        QCOMPARE(::raise(signal), 0);
    else
        form->close();
    // Waits at most CloseBound for ab to turn false; the clock check then fails any close that
    // took longer.
    QTRY_VERIFY_WITH_TIMEOUT(!form->ab, CloseBound);
    QVERIFY2(clock.elapsed() < CloseBound, "the close waited for the server");
    QVERIFY(!form->isVisible());
    QVERIFY(dialogs.shown.isEmpty()); // no word about a server out of reach
    QVERIFY(form->Watcher() == nullptr);
    // A close during the checks exits with status 1, like a failed start.
    QCOMPARE(form->ExitStatus(), 1);
}

// The new version's download runs beside the window, which keeps drawing; a close ends the
// download at once and leaves no part of the file behind.
void StartupWindowTest::closingWhileTheNewVersionDownloadsEndsItAtOnce()
{
    const QString downloads = home->filePath(QStringLiteral("Hämtningar"));
    QVERIFY(QDir().mkpath(downloads));
    // A user-dirs file under the temporary home, with XDG_CONFIG_HOME pointing there, sends the
    // download into a folder the test can check for leftovers.
    QFile dirs(home->filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(downloads).toUtf8());
    dirs.close();
    qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
    vendor->Serve(QStringLiteral("ny.deb"), "installationsfil");
    // The installer request stalls on the server, so the download is still waiting when the window
    // closes.
    vendor->Server().SetFault(QStringLiteral("/ny.deb"), vendorsim::Fault{vendorsim::Fault::Stall, 200, {}});
    // Current 0616 is above the minimum 0615, so the new-version window opens and its installer
    // address is the stalled file.
    vendor->Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616"), {},
                                                            vendor->Url(QStringLiteral("ny.deb"))));
    InstallationSettings installation = vendor->Installation();
    installation.ArchiveDeadlineSeconds = LongDeadlineSeconds;
    // The new-version window runs an event loop of its own: the close comes from a timer inside it,
    // once the download is waiting on the server.
    std::unique_ptr<TMainForm> form;
    QElapsedTimer sinceDownload;
    // Starts the clock, then clicks Button1 on the offer to begin the download; any other dialog
    // gets OK.
    DialogAnswerer dialogs([&sinceDownload](QWidget* window) {
        if (auto* offer = qobject_cast<TNewVersionForm*>(window)) {
            sinceDownload.start();
            offer->Button1->click();
        } else {
            ClickOk(window);
        }
    });
    bool closed = false;
    QTimer closer;
    // Closes the window once, as soon as the server holds exactly one stalled request, which is
    // the download's.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!closed && vendor->Server().StalledRequests() == 1) {
            closed = true;
            form->close();
        }
    });
    closer.start(10);
    // form is assigned here, before any request can stall, so the closer never touches an empty
    // pointer.
    form = Window(installation);
    QTRY_VERIFY_WITH_TIMEOUT(closed, Generous);
    QTRY_VERIFY_WITH_TIMEOUT(!form->ab, CloseBound);
    QVERIFY2(sinceDownload.elapsed() < CloseBound, "the window waited for the download");
    QCOMPARE(dialogs.shown.join(QLatin1Char('|')), QStringLiteral("ny version"));
    QCOMPARE(form->ExitStatus(), 1);
    // An empty download folder shows that the partly written file was removed.
    QVERIFY(QDir(downloads).isEmpty());
}

void StartupWindowTest::newVersionWindowGoesOnOnlyWhenAllowed()
{
    devicesim::DeviceEmulator emulator;
    emulator.Unplug();
    const InstallationSettings installation = WithDeviceRoots(vendor->Installation(), emulator);

    // A newer version: all three buttons; "Fortsätt ändå" goes on.
    vendor->Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0615"), QStringLiteral("0616")));
    bool continueEnabled = false;
    DialogAnswerer goOn([&](QWidget* window) {
        auto* offer = qobject_cast<TNewVersionForm*>(window);
        QVERIFY(offer != nullptr);
        QCOMPARE(offer->windowTitle(), QStringLiteral("Ny version tillgänglig"));
        continueEnabled = offer->Button2->isEnabled() && offer->Button1->isEnabled() && offer->Button3->isEnabled();
        offer->Button2->click();
    });
    auto form = Window(installation);
    QTRY_COMPARE_WITH_TIMEOUT(form->Label1->text(), QStringLiteral("Ej ansluten"), Generous);
    QCOMPARE(goOn.shown, QStringList{QStringLiteral("ny version")});
    QVERIFY(continueEnabled);
    QVERIFY(!form->Terminated());
    QCOMPARE(form->ExitStatus(), 0);
    form.reset();

    // Below the minimum "Fortsätt ändå" is disabled, and leaving the window ends the program.
    vendor->Serve(QStringLiteral("pelkor.txt"), ControlFile(QStringLiteral("0616"), QStringLiteral("0616")));
    DialogAnswerer quit([&](QWidget* window) {
        auto* offer = qobject_cast<TNewVersionForm*>(window);
        continueEnabled = offer->Button2->isEnabled();
        offer->Button3->click();
    });
    auto required = Window(installation);
    QTRY_VERIFY_WITH_TIMEOUT(required->Terminated(), Generous);
    QVERIFY(!continueEnabled);
    QCOMPARE(required->ExitStatus(), 1);
    QCOMPARE(required->Label1->text(), QStringLiteral("Initierar..."));
}

void StartupWindowTest::noticesShowInTheirKindAndADismissedOneStaysAway()
{
    devicesim::DeviceEmulator emulator;
    emulator.Unplug();
    const InstallationSettings installation = WithDeviceRoots(vendor->Installation(), emulator);
    // Three notices are listed: a text file, a file the server does not have, and an HTML page
    // shown as a web notice. Only the two that exist are shown.
    vendor->Serve(QStringLiteral("pelkor.txt"),
                  ControlFile(QStringLiteral("0615"), QStringLiteral("0615"),
                              {QStringLiteral("info.txt"), QStringLiteral("saknas.txt"), QStringLiteral("VIKTIGT.TXT")}));
    vendor->Serve(QStringLiteral("info.txt"), "V\xe4lkommen till PelkorLoader\r\n");
    vendor->Serve(QStringLiteral("VIKTIGT.TXT"), "<html><body><h1>Viktigt</h1></body></html>");

    DialogAnswerer* answerer = nullptr;
    auto first = std::make_unique<DialogAnswerer>([&](QWidget* window) {
        auto* news = qobject_cast<TNewsForm*>(window);
        QVERIFY(news != nullptr);
        QCOMPARE(news->windowTitle(), QStringLiteral("Information från Solvarp AB"));
        // Ticks the dismiss box only for the text notice, so the next run shows just the web
        // notice. Forget is needed because one window object shows every notice.
        news->CheckBox1->setChecked(news->Memo1->isVisible()); // the text notice is dismissed
        answerer->Forget(window);
        news->OK->click();
    });
    answerer = first.get();
    auto form = Window(installation);
    QTRY_COMPARE_WITH_TIMEOUT(form->Label1->text(), QStringLiteral("Ej ansluten"), Generous);
    QCOMPARE(first->shown, (QStringList{QStringLiteral("text: Välkommen till PelkorLoader"),
                                       QStringLiteral("webb")}));
    form.reset();
    // Destroying the first answerer stops its timer, so it cannot answer the second run's windows.
    first.reset(); // only the next run's answerer may answer now

    DialogAnswerer second([&](QWidget* window) {
        answerer->Forget(window);
        ClickOk(window);
    });
    answerer = &second;
    auto again = Window(installation);
    QTRY_COMPARE_WITH_TIMEOUT(again->Label1->text(), QStringLiteral("Ej ansluten"), Generous);
    QCOMPARE(second.shown, QStringList{QStringLiteral("webb")});
}

void StartupWindowTest::stoppingTheWatcherWhileItWaitsForTheWindowDoesNotHang()
{
    devicesim::DeviceEmulator emulator;
    emulator.Unplug();
    auto form = Window(WithDeviceRoots(vendor->Installation(), emulator), false);
    // The start-up checks are off, so Start begins the watcher at once. The busy wait below keeps
    // this thread from serving events.
    form->Start();
    // This thread serves no events now: the watcher's first hand-over stays waiting.
    QElapsedTimer clock;
    clock.start();
    // Sleeps in 1 ms steps until the watcher waits for its hand-over, or until Generous
    // milliseconds pass.
    while (!form->Watcher()->WaitingForHandOver() && clock.elapsed() < Generous)
        QThread::msleep(1);
    QVERIFY(form->Watcher()->WaitingForHandOver());
    QCOMPARE(form->Label1->text(), QStringLiteral("Initierar..."));

    // Stop must return even though the hand-over was never served, and it leaves the window
    // reporting a disconnected device.
    form->Stop();
    QCOMPARE(form->Label1->text(), QStringLiteral("Ej ansluten"));
    QCOMPARE(form->DeviceStatus(), DeviceStatusEnum::Disconnected);
}

void StartupWindowTest::geometryIsPulledIntoTheWorkAreaAndSavedOnClose()
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QSettings saved(settingsFile, QSettings::IniFormat);
        // The saved position lies far below and to the right of the work area, with a height above
        // the area's, so the window must pull itself back inside.
        saved.setValue(QStringLiteral("WindowPos/Top"), work.bottom() + 4000);
        saved.setValue(QStringLiteral("WindowPos/Left"), work.right() + 4000);
        saved.setValue(QStringLiteral("WindowPos/Height"), work.height() + 500);
    }
    auto form = Window({}, false);
    const QRect placed(form->pos(), form->size());
    // The expected height is the larger of the work-area height and the design height; the width
    // is always the design width.
    QCOMPARE(placed.height(), std::max(work.height(), int(TMainForm::DesignHeight)));
    QCOMPARE(placed.width(), int(TMainForm::DesignWidth));
    QVERIFY(work.contains(placed));
    form->resize(TMainForm::DesignWidth, TMainForm::DesignHeight + 20);
    // The resize is applied through the window system, so the test waits until the height reads
    // back before closing.
    QTRY_COMPARE(form->height(), TMainForm::DesignHeight + 20);
    form->close();
    const QSettings saved(settingsFile, QSettings::IniFormat);
    // Closing writes the current height and position back to the same keys.
    QCOMPARE(saved.value(QStringLiteral("WindowPos/Height")).toInt(), TMainForm::DesignHeight + 20);
    QCOMPARE(saved.value(QStringLiteral("WindowPos/Top")).toInt(), form->y());
    QCOMPARE(saved.value(QStringLiteral("WindowPos/Left")).toInt(), form->x());
}

int main(int argc, char** argv)
{
    // The web engine sandbox is turned off, and Qt WebEngine needs context sharing set before
    // QApplication is created.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    StartupWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupWindowTest.moc"
