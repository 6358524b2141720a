#pragma once

#include "app/ConnectionManager.h"
#include "app/OperationRunner.h"
#include "app/UiThreadQueue.h"
#include "app/UiHandOver.h"
#include "seams/ReportSink.h"
#include "app/UserSettings.h"
#include "device/VigilnavPelkor.h"

#include <QMainWindow>

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class GuiInteraction;
class QLabel;
class QPushButton;
enum class StartupOutcome;
class TLogView;
class TValueProgressBar;

// How a main window is set up beyond the installation.
struct MainFormOptions {
    // The user's settings file; empty: ~/PelkorLoader.ini.
    QString SettingsFile{};
    // The program entry arms the start-up checks (and with them the device watcher); a window
    // made for a test leaves them off unless it asks for them.
    bool StartupChecks = false;
    // A wire trace of the serial line, for support; empty for none.
    QString TraceFile{};
};

// The main window: eight operation buttons, the log, the progress bar and the status text. It is
// the reporting channel of every operation, owns the device object for the whole run and, once
// the start-up checks have passed, the device watcher.
class TMainForm : public QMainWindow, public ReportSink, public OperationHost, public ConnectionWindow {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 554;
    static constexpr int DesignHeight = 480;

    static constexpr int StartupDelayMs = 1000;

    explicit TMainForm(const InstallationSettings& installation = {}, const MainFormOptions& options = {},
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // Reporting: at once on the user-interface thread, posted in order from any other thread.
    void Log(const QString& line) override;
    void LogClear() override;
    void SetLabel(const QString& text) override;
    void SetBar(qint64 value, qint64 max) override;
    void UI(const std::function<void()>& procedure) override;
    void HandBack(QObject* context, const std::function<void()>& work, const std::function<void()>& then) override;
    void LogBeginUpdate() override;
    void LogEndUpdate() override;

    // User-interface thread only.
    void DisableButtons() override;
    void EnableButtons() override;
    void OperationEnded() override;
    void PostToUI(std::function<void()> action) override;
    bool RunDeviceOp(std::function<void()> Work);
    bool FOpBusy() const { return runner && runner->FOpBusy(); }
    // Ends an operation: detaches when asked, logs Msg when there is one, and starts the device
    // watcher again (on the user-interface thread, behind everything the operation posted).
    void Avslut(bool Disconnect, const QString& Msg);

    // The start-up checks against the vendor's server; they run once, about a second after the
    // window was made, and end with the device watcher started or the program ended. They run on
    // a thread of their own, so the window keeps painting and answering while the server takes
    // its time; their dialogs come to the user-interface thread.
    void Timer2Timer();
    // True once the start-up checks have ended the program.
    bool Terminated() const { return terminated; }
    // The program's exit status as far as the window decides it: 1 when the start-up checks ended
    // it for a failure (the server out of reach, this version below the minimum) or when closing
    // it cancelled device work or the start-up checks, else 0.
    int ExitStatus() const { return closeCancelledWork ? 1 : exitStatus; }

    // The device watcher. Start replaces the previous one; Stop waits for it to end and may be
    // called on any thread, which then holds the device.
    void Start();
    void Stop();
    ConnectionManager* Watcher() const { return ConnectionThread.get(); }

    // A termination signal (SIGTERM, SIGHUP, SIGINT) closes the window in order without the
    // question: device work is cancelled and recovered, and open dialogs are dismissed so that
    // nothing waits for an answer nobody will give.
    void CloseOnSignal();
    // Whether closing the window cancelled device work or the start-up checks.
    bool CloseCancelledWork() const { return closeCancelledWork; }

    // ConnectionWindow: the watcher's view of the window.
    DeviceStatusEnum DeviceStatus() const override { return FDeviceStatus; }
    void SearchingHandler() override;
    void Connected() override;
    void NotConnected() override;
    void RemovedHandler() override;
    bool IsUiThread() const override;

    void Button_UpdateDatabaseClick();
    void Button_UpdateFirmwareClick();
    void Button_ListLoggClick();
    void Button_InformationClick();
    void Button_DeleteLoggClick();
    void Button_SettingsClick();
    void Button_ResetInformationClick();
    void Button_Extra_SpeedCamsClick();

    // The device object, with the clients of the vendor's servers it owns.
    std::unique_ptr<TVigilPelkor> ab;
    // The user's settings file.
    UserSettings Ini;
    int PersonalCams = UserSettings::DefaultPersonalCams;
    uint64_t serial = 0;
    QString SerialStr;

    QPushButton* Button_UpdateDatabase;
    QPushButton* Button_Settings;
    QPushButton* Button_UpdateFirmware;
    QPushButton* Button_Information;
    QPushButton* Button_ListLogg;
    QPushButton* Button_ResetInformation;
    QPushButton* Button_DeleteLogg;
    QPushButton* Button_Extra_SpeedCams;
    TLogView* Memo1;
    TValueProgressBar* ProgressBar1;
    QLabel* Label1;
    // "Varför?" beside the status text while no device is identified.
    class WhyButton* Why;
    QTimer Timer2;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* AddButton(const QString& caption, int left, int top, int width, void (TMainForm::*handler)());
    // Each button with its place in the design-width window.
    std::vector<std::pair<QPushButton*, QRect>> ButtonDesign;
    void KeepAnchored();
    void CenterOnScreen();
    void RestoreWindowPos();
    // The frame of every operation that runs on the runner's worker: the watcher stopped first,
    // started again at the end in every case. Work gives whether it ended with its success line.
    void RunWatchedDeviceOp(std::function<bool()> work);
    void EndProgram();
    // User-interface thread: what follows the start-up checks, once their thread has ended.
    void StartupEnded(StartupOutcome outcome);
    void OnUiThread(std::function<void()> action);
    // The frame of a dialog that needs no device (the reserve dialog) and so runs on the
    // user-interface thread: buttons off, the watcher stopped, the dialog with any exception
    // discarded, buttons on, the watcher started again.
    void RunOnUiThread(const std::function<void()>& flow);
    // ---- Interruption (MainInterruption.cpp) ----
    // The question before a close that would cancel device work (default No); true to close.
    bool CloseConfirmed();
    // An open close question says so once the work it was about has ended.
    void CloseQuestionFollowsWork();
    // While the start-up checks run: cancels their request under way and answers their dialogs,
    // so their thread ends at once; the program's exit status is then 1.
    void CancelStartupChecks();
    // Rejects the modal dialogs open now; while a close on a signal goes on, those that open later
    // too.
    void DismissDialogs();
    // Records how the last operation ended: the lines of one that failed or was cancelled stay in
    // the log when the device goes, until the next operation starts.
    void RecordOutcome(bool well);
    // Offers, after a device was identified, to write back the flash start saved for it.
    void OfferFlashStartRestore(const QString& path);
    // Cancels a running operation, lets its end action run, then releases the device.
    void ShutDown();

    // Reports and dialogs from the worker and the watcher, in the order they were handed in.
    UiThreadQueue uiQueue;
    std::unique_ptr<OperationRunner> runner;
    // The worker waiting for a dialog, and the device work that dialog hands back to it.
    UiHandOver handOver;
    std::unique_ptr<ConnectionManager> ConnectionThread;
    std::atomic<DeviceStatusEnum> FDeviceStatus{DeviceStatusEnum::Unknown};
    std::mutex Lock;
    bool GoTimer2 = false;
    bool closing = false;
    bool terminated = false;
    int exitStatus = 0;
    // Work on the user-interface thread that shows dialogs of its own (start-up checks, flows on
    // that thread); a close that comes meanwhile waits until it is over.
    int uiWorkDepth = 0;
    // The start-up checks' thread and the dialogs it uses, which are made and released here.
    std::thread StartupThread;
    std::unique_ptr<GuiInteraction> StartupAsk;
    bool closeUnasked = false;
    bool askingToClose = false;
    bool closeCancelledWork = false;
    bool lastOperationEndedWell = true;
    QTimer dialogDismisser;
};
