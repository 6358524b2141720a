#pragma once

#include "app/OperationRunner.h"
#include "seams/ReportSink.h"
#include "app/UserSettings.h"
#include "device/VigilnavPelkor.h"
#include "flows/VendorClients.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TLogView;
class TValueProgressBar;

// The main window: eight operation buttons, the log, the progress bar and the status text. It is
// the reporting channel of every operation and owns the device object for the whole run.
class TMainForm : public QMainWindow, public ReportSink, public OperationHost {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 554;
    static constexpr int DesignHeight = 480;

    explicit TMainForm(const InstallationSettings& installation = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Reporting: at once on the user-interface thread, posted in order from any other thread.
    void Log(const QString& line) override;
    void LogClear() override;
    void SetLabel(const QString& text) override;
    void SetBar(qint64 value, qint64 max) override;
    void UI(const std::function<void()>& procedure) override;
    void LogBeginUpdate() override;
    void LogEndUpdate() override;

    // User-interface thread only.
    void DisableButtons() override;
    void EnableButtons() override;
    void PostToUI(std::function<void()> action) override;
    bool RunDeviceOp(std::function<void()> Work);
    bool FOpBusy() const { return runner && runner->FOpBusy(); }

    void Button_UpdateDatabaseClick();
    void Button_UpdateFirmwareClick();
    void Button_ListLoggClick();
    void Button_InformationClick();
    void Button_DeleteLoggClick();
    void Button_SettingsClick();
    void Button_ResetInformationClick();
    void Button_Extra_SpeedCamsClick();

    std::unique_ptr<TVigilPelkor> ab;
    // The user's settings file and the clients of the vendor's servers the device object uses.
    UserSettings Ini;
    std::unique_ptr<VendorClients> Vendor;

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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* AddButton(const QString& caption, int left, int top, int width, void (TMainForm::*handler)());
    void KeepAnchored();
    void CenterOnScreen();
    void OnUiThread(std::function<void()> action);
    // The frame of the flows that run on the user-interface thread: buttons off, the flow with any
    // exception discarded, buttons on.
    void RunOnUiThread(const std::function<void()>& flow);
    void NotAvailableYet();
    // Cancels a running operation, lets its end action run, then releases the device.
    void ShutDown();

    std::unique_ptr<OperationRunner> runner;
    bool closing = false;
};
