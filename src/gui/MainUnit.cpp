#include "MainUnit.h"

#include "ExtraCamForm.h"
#include "GuiInteraction.h"
#include "LogView.h"
#include "ValueProgressBar.h"

#include "app/ButtonRule.h"
#include "flows/DatabaseUpdateFlow.h"
#include "flows/FirmwareUpdateFlow.h"
#include "flows/LogListingFlow.h"
#include "config/InstallationSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>

#include <exception>
#include <utility>

namespace {

const QString ProgramNotice = QStringLiteral(
    "PelkorLoader 6.21: fartkameradatabas, programvara och körjournal för Pelkor och Vigilnav via USB.");
const QString NotAvailableText = QStringLiteral("Funktionen finns inte i denna version ännu.");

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

TMainForm::TMainForm(const InstallationSettings& installation, QWidget* parent)
    : QMainWindow(parent)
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

    Log(ProgramNotice);
    DisableButtons();
    setWindowTitle(QStringLiteral("PelkorLoader 6.21 260728"));
    SetLabel(QStringLiteral("Initierar..."));

    ab = std::make_unique<TVigilPelkor>(installation);
    ab->SetReporting(this);
    runner = std::make_unique<OperationRunner>(*this, *this, ab->Cancelled);
    Vendor = std::make_unique<VendorClients>(*ab, *this);

    resize(DesignWidth, DesignHeight);
    setMinimumHeight(DesignHeight);
    setMinimumWidth(DesignWidth);
    setMaximumWidth(DesignWidth);
    CenterOnScreen();
}

TMainForm::~TMainForm()
{
    ShutDown();
}

QPushButton* TMainForm::AddButton(const QString& caption, int left, int top, int width, void (TMainForm::*handler)())
{
    auto* button = new QPushButton(caption, centralWidget());
    button->setGeometry(left, top, width, ButtonHeight);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TMainForm::CenterOnScreen()
{
    if (const QScreen* display = screen())
        move(display->availableGeometry().center() - rect().center());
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
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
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
    // back to the waiting worker, where the runner reports it.
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                procedure();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void TMainForm::DisableButtons()
{
    for (QPushButton* button : {Button_UpdateDatabase, Button_Settings, Button_UpdateFirmware, Button_Information,
                                Button_ListLogg, Button_ResetInformation, Button_DeleteLogg, Button_Extra_SpeedCams})
        button->setEnabled(false);
}

void TMainForm::EnableButtons()
{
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
    const MainButtons next = EnabledButtons(*ab, current);
    for (const auto& [button, state] : buttons)
        button->setEnabled(next.*state);
}

bool TMainForm::RunDeviceOp(std::function<void()> Work)
{
    // After the window has closed there is no device object left to work on.
    return runner && runner->RunDeviceOp(std::move(Work));
}

void TMainForm::RunOnUiThread(const std::function<void()>& flow)
{
    DisableButtons();
    try {
        flow();
    } catch (...) {
        // These flows report their own failures in the log; an escape is dropped silently.
    }
    EnableButtons();
}

void TMainForm::NotAvailableYet()
{
    Log(NotAvailableText);
}

void TMainForm::Button_UpdateDatabaseClick()
{
    // The device watcher, once there is one, is stopped around this work.
    RunDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        DatabaseUpdateFlow(*ab, *this, ask, Ini).Run();
    });
}

void TMainForm::Button_UpdateFirmwareClick()
{
    // A click racing a running operation must not wipe that operation's log.
    if (FOpBusy())
        return;
    LogClear();
    RunDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        ask.FirmwareInfoPage = QUrl(ab->WebServer + QStringLiteral("pelkor_firmware.htm"));
        FirmwareUpdateFlow(*ab, *this, ask, Ini).Button_Firmware();
    });
}

void TMainForm::Button_ListLoggClick()
{
    RunDeviceOp([this] {
        GuiInteraction ask(*this, Ini, this);
        LogListingFlow(*ab, *this, ask).Run();
    });
}

void TMainForm::Button_InformationClick()
{
    RunDeviceOp([this] { NotAvailableYet(); });
}

void TMainForm::Button_DeleteLoggClick()
{
    RunOnUiThread([this] {
        GuiInteraction ask(*this, Ini, this);
        DeleteDriveLog(*ab, *this, ask);
    });
}

void TMainForm::Button_SettingsClick()
{
    RunOnUiThread([this] { NotAvailableYet(); });
}

void TMainForm::Button_ResetInformationClick()
{
    RunOnUiThread([this] { NotAvailableYet(); });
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

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing again while the first close waits for the operation changes nothing.
    if (closing) {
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
    if (runner->FOpBusy()) {
        ab->Cancelled = true;
        while (runner->FOpBusy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (runner->FOpBusy())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    runner.reset();
    ab.reset();
}
