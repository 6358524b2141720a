#pragma once

#include "app/ReportSink.h"
#include "serial/Solcom.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

// The device object: one per run, owning the single serial port. Its members are implemented in
// the folder of the subsystem that owns them (device/, flash/, database/, ...). Operations return
// a Boolean success and leave the reason in Error/ErrorString; they never show dialogs.
class TVigilPelkor {
public:
    TVigilPelkor();
    ~TVigilPelkor();
    TVigilPelkor(const TVigilPelkor&) = delete;
    TVigilPelkor& operator=(const TVigilPelkor&) = delete;

    // ---- Reporting channel and cancellation (device/ReportingChannel.cpp) ----
    std::atomic<bool> Cancelled{false};
    ReportSink* Memo = nullptr;
    ReportSink* Bar = nullptr;
    ReportSink* Status = nullptr;
    ReportSink* MemoT = nullptr;
    ReportSink* BarT = nullptr;
    ReportSink* StatusT = nullptr;
    QElapsedTimer FBarSW;

    // Points all three targets at one sink (the main window's log and bar).
    void SetReporting(ReportSink* sink);
    void ShowMemo(const QString& s);
    void SetProgress(qint64 value, qint64 max);
    void AddStatus(const QString& s);
    void StatusBeginUpdate();
    void StatusEndUpdate();
    void HideVisual();
    void RestoreVisual();

    // ---- Serial port ----
    std::unique_ptr<TSolcom> Port;

    // ---- Command framing and acknowledgement (device/) ----

    // ---- end of framing ----

    // ---- Identity, attach, detach (device/) ----

    // ---- end of identity ----

    // ---- EEPROM images (device/) ----

    // ---- end of EEPROM images ----

    // ---- Flash block access and flash area map (flash/) ----

    // ---- end of flash ----

    // ---- Control files (database/) ----

    // ---- end of control files ----

    // ---- Records, speed types (database/) ----

    // ---- end of records ----

    // ---- Database catalogue, installation, personal positions (database/, cameras/) ----

    // ---- end of database ----

    // ---- Capability flags and geometry, set by every attach ----
    bool IsConnected = false;
    bool IsPelkor = false;
    bool IsVigilnav = false;
    bool IsLogger = false;
    bool IsGPSTalkCapable = false;
    bool IsPayStation = false;
    bool IsCam = false;
    bool IsGPRS = false;
    bool IsWIFI = false;
    bool IsPic32 = false;
    bool IsBLE = false;
    bool IsFirmwareUpdateable = false;
    bool IsFlashChecksum = false;
    int32_t IsModel = 0;
    uint16_t pagesize = 0;
    uint32_t pages = 0;
    uint32_t flashsize = 0;
    uint16_t eepromsize = 0;
    uint8_t VerHi = 0;
    uint8_t VerLo = 0;

    QString ComputerName;
    QString UserName;
    QString OperatingSystem;
    QString WebServer;
};
