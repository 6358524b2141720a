#include "MainUnit.h"

#include "ExtraCamForm.h"
#include "GuiInteraction.h"
#include "LogView.h"
#include "ValueProgressBar.h"
#include "WhyButton.h"

#include "app/ButtonRule.h"
#include "app/KeepAwake.h"
#include "flows/CounterResetFlow.h"
#include "flows/DatabaseUpdateFlow.h"
#include "flows/FirmwareUpdateFlow.h"
#include "flows/InformationFlow.h"
#include "flows/SettingsFlow.h"
#include "app/ProgramVersion.h"
#include "app/UnexpectedError.h"
#include "app/WindowPlacement.h"
#include "flows/LogListingFlow.h"
#include "config/InstallationSettings.h"
#include "flows/ConnectionStep.h"
#include "flows/FirmwareAgeCheck.h"
#include "flows/FlashStartRestoreFlow.h"
#include "flows/StartupChecks.h"
#include "flows/VendorClients.h"
#include "serial/WireTrace.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>

#include <utility>

namespace {

const QString ProgramNotice = QStringLiteral(
    "PelkorLoader 6.21: fartkameradatabas, programvara och körjournal för Pelkor och Vigilnav via USB.");

constexpr int ButtonHeight = 33;
constexpr int StatusBarHeight = 22;
constexpr int MemoTop = 169;
constexpr int MemoHeight = 255;
constexpr int BarHeight = 20;
constexpr int SideMargin = 8;
// Distances to the bottom of the client area above the status bar, kept when the height changes.
constexpr int ClientHeight = TMainForm::DesignHeight - StatusBarHeight;
constexpr int MemoBottomGap = ClientHeight - (MemoTop + MemoHeight);
constexpr int BarBottomGap = ClientHeight - (432 + BarHeight);

} // namespace

// Counts work on the user-interface thread that may open dialogs, for the close to wait on.
class UiWork {
public:
    explicit UiWork(int& counter)
        : depth(counter)
    {
        ++depth;
    }
    UiWork(const UiWork&) = delete;
    UiWork& operator=(const UiWork&) = delete;
    ~UiWork() { --depth; }

private:
    int& depth;
};

TMainForm::TMainForm(const InstallationSettings& installation, const MainFormOptions& options, QWidget* parent)
    : QMainWindow(parent)
    , Ini(options.SettingsFile)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);

    Button_UpdateDatabase = AddButton(QStringLiteral("Uppdatera Databasen"), 8, 8, 265, &TMainForm::Button_UpdateDatabaseClick);
    Button_Settings = AddButton(QStringLiteral("Inställningar"), 280, 8, 265, &TMainForm::Button_SettingsClick);
    Button_UpdateFirmware = AddButton(QStringLiteral("Uppdatera firmware (programvara)"), 8, 48, 265, &TMainForm::Button_UpdateFirmwareClick);
    Button_Information = AddButton(QStringLiteral("Visa information"), 281, 47, 265, &TMainForm::Button_InformationClick);
    Button_ListLogg = AddButton(QStringLiteral("Lista Körjournal"), 8, 88, 265, &TMainForm::Button_ListLoggClick);
    Button_ResetInformation = AddButton(QStringLiteral("Nollställ information / Ändra pinkod"), 280, 88, 266,
                                        &TMainForm::Button_ResetInformationClick);
    Button_DeleteLogg = AddButton(QStringLiteral("Radera Körjournal"), 8, 128, 265, &TMainForm::Button_DeleteLoggClick);
    Button_Extra_SpeedCams = AddButton(QStringLiteral("Egna och Extra kamerapositioner"), 280, 128, 265,
                                       &TMainForm::Button_Extra_SpeedCamsClick);

    Memo1 = new TLogView(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(SideMargin, MemoTop, DesignWidth - 2 * SideMargin, MemoHeight);
    ProgressBar1 = new TValueProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(SideMargin, 432, DesignWidth - 2 * SideMargin, BarHeight);
    client->installEventFilter(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Long status texts are cut at the edge rather than widening the fixed-width window.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(StatusBarHeight);
    statusBar()->addWidget(Label1, 1);
    Why = new WhyButton(installation, [this](const QString& line) { Log(line); }, this);
    statusBar()->addPermanentWidget(Why);

    Log(ProgramNotice);
    PersonalCams = Ini.PersonalCams();
    DisableButtons();
    FDeviceStatus = DeviceStatusEnum::Unknown;
    setWindowTitle(ProgramVersionText());
    SetLabel(QStringLiteral("Initierar..."));

    ab = std::make_unique<TVigilPelkor>(installation);
    ab->SetReporting(this);
    GiveVendorClients(*ab);
    ab->Awake = std::make_shared<KeepAwake>(KeepAwake::Logind(), [this](const QString& line) { Log(line); });
    ab->MainProgram = 1;
    if (!options.TraceFile.isEmpty())
        ab->SetTrace(std::make_shared<WireTrace>(options.TraceFile));
    runner = std::make_unique<OperationRunner>(*this, *this, ab->Cancelled);

    resize(DesignWidth, DesignHeight);
    setMinimumHeight(DesignHeight);
    setMinimumWidth(DesignWidth);
    setMaximumWidth(DesignWidth);
    CenterOnScreen();
    RestoreWindowPos();

    Timer2.setSingleShot(true);
    Timer2.setInterval(StartupDelayMs);
    connect(&Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
    if (options.StartupChecks) {
        GoTimer2 = true;
        Timer2.start();
    }
}

TMainForm::~TMainForm()
{
    ShutDown();
}

QPushButton* TMainForm::AddButton(const QString& caption, int left, int top, int width, void (TMainForm::*handler)())
{
    auto* button = new QPushButton(caption, centralWidget());
    button->setGeometry(left, top, width, ButtonHeight);
    ButtonDesign.emplace_back(button, button->geometry());
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TMainForm::CenterOnScreen()
{
    if (const QScreen* display = screen())
        move(display->availableGeometry().center() - rect().center());
}

void TMainForm::RestoreWindowPos()
{
    QRect window = SavedWindowRect(Ini.WindowPosition(), QRect(pos(), size()), DesignHeight);
    // The work area of the display that holds most of the saved rectangle; the primary display's
    // when none holds any of it (a display that has been removed).
    const QScreen* best = QGuiApplication::primaryScreen();
    int bestArea = 0;
    for (const QScreen* display : QGuiApplication::screens()) {
        const QRect common = display->geometry().intersected(window);
        if (common.width() * common.height() > bestArea) {
            bestArea = common.width() * common.height();
            best = display;
        }
    }
    if (best != nullptr)
        window = FitIntoWorkArea(window, best->availableGeometry());
    resize(DesignWidth, window.height());
    move(window.topLeft());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        KeepAnchored();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::KeepAnchored()
{
    // The log follows all four edges, the bar the left, right and bottom edges.
    const QSize client = centralWidget()->size();
    // The two button columns share whatever width the window has beyond its design width (a
    // window manager may not keep to the fixed width).
    const int extra = client.width() - DesignWidth;
    for (const auto& [button, design] : ButtonDesign) {
        const bool rightColumn = design.left() > DesignWidth / 2;
        const int grow = rightColumn ? extra - extra / 2 : extra / 2;
        button->setGeometry(design.left() + (rightColumn ? extra / 2 : 0), design.top(), design.width() + grow,
                            design.height());
    }
    const int width = client.width() - 2 * SideMargin;
    Memo1->setGeometry(SideMargin, MemoTop, width, client.height() - MemoTop - MemoBottomGap);
    ProgressBar1->setGeometry(SideMargin, client.height() - BarBottomGap - BarHeight, width, BarHeight);
}

void TMainForm::OnUiThread(std::function<void()> action)
{
    if (QThread::currentThread() == thread())
        action();
    else
        PostToUI(std::move(action));
}

void TMainForm::PostToUI(std::function<void()> action)
{
    uiQueue.Post(std::move(action));
}

void TMainForm::Log(const QString& line)
{
    OnUiThread([this, line] { Memo1->AddLine(line); });
}

void TMainForm::LogClear()
{
    OnUiThread([this] { Memo1->ClearLines(); });
}

void TMainForm::SetLabel(const QString& text)
{
    OnUiThread([this, text] { Label1->setText(text); });
}

void TMainForm::SetBar(qint64 value, qint64 max)
{
    OnUiThread([this, value, max] {
        ProgressBar1->SetMax(static_cast<double>(max));
        ProgressBar1->SetValue(static_cast<double>(value));
    });
}

void TMainForm::LogBeginUpdate()
{
    OnUiThread([this] { Memo1->BeginUpdate(); });
}

void TMainForm::LogEndUpdate()
{
    OnUiThread([this] { Memo1->EndUpdate(); });
}

void TMainForm::UI(const std::function<void()>& procedure)
{
    if (!procedure)
        return;
    if (QThread::currentThread() == thread()) {
        procedure();
        return;
    }
    // A dialog that throws must not take the user-interface thread down: the exception travels
    // back to the waiting worker, where the runner reports it. Once the window is closing no new
    // dialog opens: the worker gets the answer it starts from, which is always "cancel".
    handOver.Run(
        [this, &procedure] {
            // A close that comes while the work's dialog is open waits until it is over.
            const UiWork working(uiWorkDepth);
            if (!closing)
                procedure();
        },
        [this](std::function<void()> action) { PostToUI(std::move(action)); });
}

void TMainForm::HandBack(QObject* context, const std::function<void()>& work, const std::function<void()>& then)
{
    // Read on this thread only: the dialog may be gone by the time the work is done.
    const QPointer<QObject> alive(context);
    const auto finish = [alive, then] {
        if (alive)
            then();
    };
    const bool handed = handOver.HandBack([this, work, finish] {
        // The dialog leaves its busy state also when the work fails.
        try {
            work();
        } catch (...) {
            PostToUI(finish);
            throw;
        }
        PostToUI(finish);
    });
    if (!handed)
        ReportSink::HandBack(context, work, then);
}

void TMainForm::DisableButtons()
{
    for (QPushButton* button : {Button_UpdateDatabase, Button_Settings, Button_UpdateFirmware, Button_Information,
                                Button_ListLogg, Button_ResetInformation, Button_DeleteLogg, Button_Extra_SpeedCams})
        button->setEnabled(false);
}

void TMainForm::EnableButtons()
{
    // Nothing is started on a device the watcher found gone or could not identify. The watcher
    // started at an operation's end may find the device gone before that end comes through.
    if (FDeviceStatus == DeviceStatusEnum::Disconnected) {
        DisableButtons();
        return;
    }
    const std::pair<QPushButton*, bool MainButtons::*> buttons[] = {
        {Button_UpdateDatabase, &MainButtons::UpdateDatabase},
        {Button_UpdateFirmware, &MainButtons::UpdateFirmware},
        {Button_ListLogg, &MainButtons::ListLogg},
        {Button_DeleteLogg, &MainButtons::DeleteLogg},
        {Button_ResetInformation, &MainButtons::ResetInformation},
        {Button_Settings, &MainButtons::Settings},
        {Button_Extra_SpeedCams, &MainButtons::Extra_SpeedCams},
        {Button_Information, &MainButtons::Information},
    };
    MainButtons current;
    for (const auto& [button, state] : buttons)
        current.*state = button->isEnabled();
    const MainButtons next = EnabledButtons(ab->Identity, current);
    for (const auto& [button, state] : buttons)
        button->setEnabled(next.*state);
}

bool TMainForm::RunDeviceOp(std::function<void()> Work)
{
    // After the window has closed there is no device object left to work on.
    if (!runner || !runner->RunDeviceOp(std::move(Work)))
        return false;
    // The window stays usable while the worker has the device; the cursor says it is working.
    centralWidget()->setCursor(Qt::BusyCursor);
    return true;
}

void TMainForm::OperationEnded()
{
    centralWidget()->unsetCursor();
    ProgressBar1->Reset();
    CloseQuestionFollowsWork();
}

void TMainForm::RunOnUiThread(const std::function<void()>& flow)
{
    const UiWork working(uiWorkDepth);
    DisableButtons();
    Stop();
    try {
        flow();
    } catch (...) {
        // Nothing the dialog does can fail in a way the owner could act on.
        LogDroppedError("operation on the user-interface thread:", std::current_exception());
    }
    EnableButtons();
    Start();
}

void TMainForm::RunWatchedDeviceOp(std::function<bool()> work)
{
    RunDeviceOp([this, work = std::move(work)] {
        Stop();
        try {
            const bool well = work();
            OnUiThread([this, well] { RecordOutcome(well); });
        } catch (...) {
            OnUiThread([this] { RecordOutcome(false); });
            Avslut(false, {});
            throw;
        }
        Avslut(false, {});
    });
}

void TMainForm::Avslut(bool Disconnect, const QString& Msg)
{
    if (Disconnect)
        ab->Disconnect();
    if (!Msg.isEmpty())
        Log(Msg);
    Start();
}

void TMainForm::Button_UpdateDatabaseClick()
{
    RunWatchedDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        return DatabaseUpdateFlow(*ab, *this, ask, Ini).Run();
    });
}

void TMainForm::Button_UpdateFirmwareClick()
{
    // A click racing a running operation must not wipe that operation's log.
    if (FOpBusy())
        return;
    LogClear();
    RunWatchedDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        ask.FirmwareInfoPage = QUrl(ab->WebServer + QStringLiteral("pelkor_firmware.htm"));
        return FirmwareUpdateFlow(*ab, *this, ask, Ini).Button_Firmware();
    });
}

void TMainForm::Button_ListLoggClick()
{
    RunWatchedDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        return LogListingFlow(*ab, *this, ask).Run();
    });
}

void TMainForm::Button_InformationClick()
{
    RunWatchedDeviceOp([this] { return ShowDeviceInformation(*ab, *this, &Ini); });
}

void TMainForm::Button_DeleteLoggClick()
{
    RunWatchedDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        return DeleteDriveLog(*ab, *this, ask);
    });
}

void TMainForm::Button_SettingsClick()
{
    RunWatchedDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        return SettingsFlow(*ab, *this, ask).Run();
    });
}

void TMainForm::Button_ResetInformationClick()
{
    RunWatchedDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        return ResetCountersOrChangePin(*ab, *this, ask);
    });
}

void TMainForm::Button_Extra_SpeedCamsClick()
{
    RunOnUiThread([this] {
        const int reserved = Ini.PersonalCams();
        TExtraCamForm form(Ini, reserved, ab->IsVigilnav, this);
        form.exec();
        if (form.SpinBox1->value() != reserved)
            Ini.SetPersonalCams(form.SpinBox1->value());
    });
}

void TMainForm::Timer2Timer()
{
    {
        const std::lock_guard guard(Lock);
        Timer2.stop();
        if (!GoTimer2)
            return;
        GoTimer2 = false;
    }
    // Counted as work with dialogs of its own until StartupEnded: a close waits for it.
    ++uiWorkDepth;
    StartupAsk = std::make_unique<GuiInteraction>(*this, Ini, this);
    StartupAsk->CaFile = ab->Installation.CaFile;
    StartupThread = std::thread([this] {
        StartupOutcome outcome = StartupOutcome::ServerUnreachable;
        try {
            outcome = StartupChecks(*ab, *this, *StartupAsk, Ini, NewVersionPlace::Desktop()).Run();
        } catch (...) {
            Log(UnexpectedErrorLine(std::current_exception()));
        }
        PostToUI([this, outcome] { StartupEnded(outcome); });
    });
}

void TMainForm::StartupEnded(StartupOutcome outcome)
{
    StartupThread.join();
    StartupAsk.reset();
    --uiWorkDepth;
    if (closing)
        return;
    // The control files' downloads are over; the bar waits for the first operation.
    ProgressBar1->Reset();
    if (outcome != StartupOutcome::Ready) {
        // Only the owner's own choice in the new-version window ends the program as a success.
        exitStatus = outcome == StartupOutcome::Ended ? 0 : 1;
        EndProgram();
        return;
    }
    show();
    Start();
}

void TMainForm::EndProgram()
{
    terminated = true;
    // Deferred, so the close does not run inside the start-up checks that decided it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TMainForm::IsUiThread() const
{
    return QThread::currentThread() == thread();
}

void TMainForm::Start()
{
    OnUiThread([this] {
        // After the window has closed nothing is watched any more.
        if (!ab || closing)
            return;
        ConnectionThread.reset();
        ConnectionThread = std::make_unique<ConnectionManager>(*ab, *this);
    });
}

void TMainForm::Stop()
{
    if (ConnectionThread)
        ConnectionThread->Stop();
    // The calling thread works on the device next: an operation's worker, or this thread.
    if (ab)
        ab->Holder.TakeOver();
}

void TMainForm::SearchingHandler()
{
    SetLabel(QStringLiteral("Söker efter enhet..."));
}

void TMainForm::Connected()
{
    const IdentifiedDevice device = IdentifyAttachedDevice(*ab);
    serial = device.serial;
    SerialStr = device.SerialStr;
    SetLabel(device.IdentityLine);
    Why->hide();
    RecordIdentifiedDevice(*ab, Ini, device);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(SerialStr);
    GuiInteraction ask(*this, Ini, this);
    CheckFirmwareAgeAtConnection(*ab, ask);
    const QString flashStart = FlashStartToOffer(*ab);
    if (!ab->Disconnect())
        SetLabel(QStringLiteral("Fel vid nedkoppling av enheten"));
    // What the identification reported on the bar is not an operation's progress.
    if (!FOpBusy())
        ProgressBar1->Reset();
    if (!flashStart.isEmpty())
        PostToUI([this, flashStart] { OfferFlashStartRestore(flashStart); });
    FDeviceStatus = DeviceStatusEnum::Attached;
    // An operation that stopped the watcher from its worker lets this hand-over run first; the
    // buttons stay as the operation holds them until it ends.
    if (!FOpBusy())
        EnableButtons();
}

void TMainForm::NotConnected()
{
    const QString last = Ini.UnitId();
    SetLabel(last.isEmpty() ? QStringLiteral("Ej ansluten") : QStringLiteral("Ej ansluten, senast anslutna enhet: ") + last);
    FDeviceStatus = DeviceStatusEnum::Disconnected;
    DisableButtons();
    Why->show();
}

void TMainForm::RemovedHandler()
{
    SetLabel(QStringLiteral("Frånkopplad"));
    Why->show();
    if (lastOperationEndedWell)
        LogClear();
    ProgressBar1->Reset();
    FDeviceStatus = DeviceStatusEnum::Disconnected;
    DisableButtons();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing again while the first close waits for the operation changes nothing.
    if (closing) {
        event->ignore();
        return;
    }
    // The start-up checks need not run to their end: their request is cut short, their dialogs
    // answered, and the close comes back once their thread has ended.
    CancelStartupChecks();
    // A dialog of the start-up checks, of a flow on this thread or of the connection step is open
    // below this event: the close comes back once that work is over.
    if (uiWorkDepth > 0 || (ConnectionThread && ConnectionThread->InHandOver())) {
        event->ignore();
        QTimer::singleShot(100, this, &QWidget::close);
        return;
    }
    if (!CloseConfirmed()) {
        event->ignore();
        return;
    }
    closing = true;
    ShutDown();
    event->accept();
}

void TMainForm::ShutDown()
{
    if (!ab)
        return;
    closing = true;
    {
        const std::lock_guard guard(Lock);
        GoTimer2 = false;
        Timer2.stop();
    }
    // Start-up checks still under way (a window released without a close) are cancelled and let
    // end: they use the device object.
    CancelStartupChecks();
    while (StartupThread.joinable())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    try {
        if (runner->FOpBusy()) {
            closeCancelledWork = true;
            ab->Cancelled = true;
            while (runner->FOpBusy()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (runner->FOpBusy())
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            }
        }
        Ini.SetWindowPosition(y(), x(), height());
        // A watcher busy attaching gives up at once.
        ab->Cancelled = true;
        if (ConnectionThread) {
            ConnectionThread->Stop();
            ConnectionThread.reset();
        }
    } catch (...) {
        // Closing never fails visibly.
        LogDroppedError("closing the window:", std::current_exception());
    }
    runner.reset();
    ab.reset();
}
