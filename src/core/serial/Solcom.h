#pragma once

#include "common/ThreadHolding.h"
#include "serial/AdapterSearch.h"
#include "serial/LowLatency.h"
#include "serial/PortOpenError.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct timeouts_struct {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;
};

// A USB serial adapter, found under the sysfs tree of the installation settings and driven as a raw
// 8N1 termios line with per-byte plus constant time budgets. No lock: one thread at a time.
class WireTrace;

class TSolcom {
public:
    static constexpr uint32_t BufferSize = 8192;

    // sysfsRoot and devRoot say where adapters are searched for and where their nodes live; they
    // default to the installation settings.
    TSolcom(const QString& sysfsRoot, const QString& devRoot);
    ~TSolcom();
    TSolcom(const TSolcom&) = delete;
    TSolcom& operator=(const TSolcom&) = delete;

    QString SearchUSBSerialDevice();
    bool FindPortName();
    bool OpenPort(uint32_t baud);
    bool DirectOpen(const QString& Comport, uint32_t baudrate);
    bool ClosePort();
    bool SetPortSpeed(uint32_t NewBaudrate);
    bool Baudrate(uint32_t baudrate);
    bool SetTimeouts(uint32_t readInterval, uint32_t readMultiplier, uint32_t readConstant,
                     uint32_t writeMultiplier, uint32_t writeConstant);
    int32_t Read(uint32_t WantedBytes);
    int32_t ReadAvailable(uint32_t MaxBytes, uint32_t TimeoutMs);
    bool Write(uint32_t BytesToSend);
    void ClearBuffers();
    uint32_t RxQue();
    bool DTR(bool DTR_State);
    bool RTS(bool RTS_State);
    // Waits, within the write budget, until what was written has left the computer; a set Cancel
    // ends the wait.
    bool FlushWriteBuffer();
    bool DeviceDriverOk() const { return true; }
    void DeviceGone();
    int32_t FillCache(int64_t TimeoutMs);
    int32_t TakeFromCache(uint8_t* Dest, uint32_t MaxBytes);
    void GetSystemInfo();
    // On an FTDI adapter just opened: asks for low latency and keeps the outcome in LowLatency
    // (serial/LowLatency.cpp). The maker's interface is left alone.
    void AskForLowLatency();

    std::vector<uint8_t> RX_Buffer;
    std::vector<uint8_t> TX_Buffer;
    std::vector<uint8_t> RxCache;
    // Where every byte sent and received is also written, when a trace was asked for.
    std::shared_ptr<WireTrace> Trace;
    int32_t RxCacheLen = 0;
    int32_t RxCachePos = 0;
    bool PortOpen = false;
    bool ftdi = false;
    LowLatencyOutcome LowLatency = LowLatencyOutcome::NotRequested;
    QString Portname;
    uint32_t RX_Buffer_size = 0;
    uint32_t TX_Buffer_size = 0;
    // The outcome of the last open attempt (serial/PortOpenError.h).
    int32_t AttachError = PortOpenError::None;
    QString ComputerName;
    QString UserName;
    QString OperatingSystem;
    bool Sixtyfour = false;
    uint32_t CurrentBaudrate = 0;
    timeouts_struct timeouts;
    int32_t handle = -1;

    QString SysfsRoot;
    QString DevRoot;
    // The adapter search under those two roots, walked again only when they changed.
    AdapterSearch Search;
    // The owner's cancel flag (the device object's Cancelled); waits that could last end on it.
    const std::atomic<bool>* Cancel = nullptr;
    // Which thread holds the owner (the device object's record); debug builds check every search,
    // open, close, read and write against it.
    ThreadHolding* Holder = nullptr;

private:
    void CheckHolder(const char* what)
    {
        if (Holder != nullptr)
            Holder->Check(what);
    }
};
