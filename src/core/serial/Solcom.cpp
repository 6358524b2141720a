/*
 * Drives the device's serial line on Linux. It finds the first known adapter through
 * AdapterSearch, opens its node as a raw, non-blocking tty, and emulates total and interval
 * timeouts with poll. Callers fill TX_Buffer and pass a byte count to Write; Read and
 * ReadAvailable put received bytes at the start of RX_Buffer and return how many. Incoming data
 * passes through RxCache, which FillCache loads with one read and TakeFromCache hands out. A
 * failing read, write or queue query closes the descriptor in DeviceGone, so PortOpen turns false
 * and the next OpenPort searches again.
 */
#include "serial/Solcom.h"

#include "serial/LineSpeed.h"
#include "serial/SerialAdapters.h"
#include "serial/WireTrace.h"
#include "serial/WriteDrain.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t elapsedMs(Clock::time_point start)
{
    // Uses steady_clock, so a change of the wall clock neither shortens nor stretches a timeout.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The termios code for a speed of the standard table, or 0 when the table lacks it.
speed_t standardSpeed(uint32_t baud)
{
    struct Entry {
        uint32_t baud;
        speed_t code;
    };
    static constexpr Entry table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
        {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
        {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
        {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
        {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const Entry& e : table) {
        if (e.baud == baud)
            return e.code;
    }
    // Zero makes SetLineSpeed ask for the number itself with BOTHER, for example 250000.
    return 0;
}

// Waits for the descriptor to become ready; returns poll's result.
int waitReady(int fd, short events, int64_t timeoutMs)
{
    pollfd p{fd, events, 0};
    // A spent budget gives 0, so poll only checks readiness and returns; a negative timeout would
    // make poll wait without limit.
    return ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, timeoutMs)));
}

bool modemLine(int fd, int line, bool raise)
{
    if (fd < 0)
        return false;
    int bits = line;
    return ::ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

} // namespace

TSolcom::TSolcom(const QString& sysfsRoot, const QString& devRoot)
    : SysfsRoot(sysfsRoot)
    , DevRoot(devRoot)
    , Search(sysfsRoot, devRoot)
{
    GetSystemInfo();
}

TSolcom::~TSolcom()
{
    if (handle >= 0)
        ::close(handle);
}

QString TSolcom::SearchUSBSerialDevice()
{
    const std::vector<SerialPortEntry>& adapters = Search.Adapters();
    if (adapters.empty())
        return {};
    // Adapters come in tty name order, so with two plugged in the first name wins, and ftdi
    // follows that adapter.
    ftdi = adapters.front().Kind() == AdapterKind::Ftdi;
    return adapters.front().Node;
}

bool TSolcom::FindPortName()
{
    CheckHolder("serial port adapter search");
    // Cleared first, so a search that finds nothing leaves no earlier adapter's kind behind.
    ftdi = false;
    Portname = SearchUSBSerialDevice();
    return !Portname.isEmpty();
}

bool TSolcom::OpenPort(uint32_t baud)
{
    AttachError = PortOpenError::None;
    // A port that is already open is kept as it is; the speed asked for is not applied.
    if (PortOpen)
        return true;
    if (!FindPortName()) {
        AttachError = PortOpenError::NoAdapter;
        return false;
    }
    if (!DirectOpen(Portname, baud))
        return false;
    // The outcome is kept in LowLatency and never fails the open.
    AskForLowLatency();
    return true;
}

bool TSolcom::DirectOpen(const QString& Comport, uint32_t baudrate)
{
    CheckHolder("serial port open");
    if (Comport.isEmpty())
        return false;
    // A descriptor left from a vanished device or an earlier open is not leaked.
    if (handle >= 0) {
        ::close(handle);
        handle = -1;
        PortOpen = false;
    }
    // Every failure after the open closes the descriptor and records why; PortOpen stays false.
    auto fail = [this](int32_t code) {
        if (handle >= 0)
            ::close(handle);
        handle = -1;
        AttachError = code;
        return false;
    };

    // O_NONBLOCK keeps open and read from waiting on the line; O_NOCTTY keeps the port from
    // becoming the program's controlling terminal.
    handle = ::open(Comport.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return fail(PortOpenError::OpenFailed);
    ::tcflush(handle, TCIFLUSH);
    ::tcflush(handle, TCOFLUSH);

    termios tio{};
    if (::tcgetattr(handle, &tio) != 0)
        return fail(PortOpenError::AttributesUnreadable);
    // Raw mode: no break handling, parity checks, CR/LF translation or software flow control, so
    // binary frames pass through unchanged.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | HUPCL | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // read returns at once with whatever is waiting; all waiting is done by poll in FillCache and
    // Write.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(handle, TCSANOW, &tio) != 0)
        return fail(PortOpenError::AttributesRefused);
    // Set after tcsetattr, which also applies the speed fields held in tio, so the requested speed
    // is the last one written.
    if (!SetPortSpeed(baudrate))
        return fail(PortOpenError::LineSpeedRefused);

    CurrentBaudrate = baudrate;
    // Both modem lines are raised; their results are not checked, so a driver refusing them does
    // not fail the open.
    DTR(true);
    RTS(true);
    // Reads get 2 ms a byte plus 1000 ms and no interval limit, and writes the same; reading 100
    // bytes may take up to 1200 ms.
    SetTimeouts(0, 2, 1000, 2, 1000);
    TX_Buffer.assign(BufferSize, 0);
    RX_Buffer.assign(BufferSize, 0);
    RxCache.assign(BufferSize, 0);
    RxCacheLen = 0;
    RxCachePos = 0;
    TX_Buffer_size = BufferSize;
    RX_Buffer_size = BufferSize;
    PortOpen = true;
    return true;
}

bool TSolcom::ClosePort()
{
    CheckHolder("serial port close");
    if (!PortOpen)
        return false;
    // Assigning {} would empty the buffers and keep their memory.
    TX_Buffer = std::vector<uint8_t>();
    RX_Buffer = std::vector<uint8_t>();
    RxCache = std::vector<uint8_t>();
    RxCacheLen = 0;
    RxCachePos = 0;
    TX_Buffer_size = 0;
    RX_Buffer_size = 0;
    ::close(handle);
    handle = -1;
    PortOpen = false;
    return true;
}

bool TSolcom::SetPortSpeed(uint32_t NewBaudrate)
{
    CheckHolder("serial port line speed");
    return handle >= 0 && SetLineSpeed(handle, NewBaudrate, standardSpeed(NewBaudrate));
}

bool TSolcom::Baudrate(uint32_t baudrate)
{
    if (!SetPortSpeed(baudrate))
        return false;
    ::tcflush(handle, TCIOFLUSH);
    CurrentBaudrate = baudrate;
    return true;
}

bool TSolcom::SetTimeouts(uint32_t readInterval, uint32_t readMultiplier, uint32_t readConstant,
                          uint32_t writeMultiplier, uint32_t writeConstant)
{
    // Only stored here; Read, Write and FlushWriteBuffer compute their budgets from these values.
    timeouts = timeouts_struct{readInterval, readMultiplier, readConstant, writeMultiplier, writeConstant};
    return true;
}

int32_t TSolcom::Read(uint32_t WantedBytes)
{
    CheckHolder("serial port read");
    if (!PortOpen || WantedBytes == 0)
        return 0;
    // A request larger than RX_Buffer is cut to its size; the return value tells how many bytes
    // came.
    const uint32_t wanted = std::min(WantedBytes, RX_Buffer_size);
    const int64_t budget = int64_t(timeouts.ReadTotalTimeoutMultiplier) * wanted + timeouts.ReadTotalTimeoutConstant;
    const auto start = Clock::now();
    uint32_t got = 0;
    int64_t lastTime = 0;
    while (got < wanted) {
        const int64_t elapsed = elapsedMs(start);
        int64_t left = budget - elapsed;
        // With an interval limit set, once bytes have come, a gap since the last one ends the read
        // early; for example, with a limit of 20, the last byte at 300 ms and now at 310 ms, at
        // most 10 ms more are allowed.
        if (got > 0 && timeouts.ReadIntervalTimeout != 0)
            left = std::min<int64_t>(left, timeouts.ReadIntervalTimeout - (elapsed - lastTime));
        if (left <= 0)
            break;
        // The cache is refilled only when used up; a fill that times out or loses the device ends
        // the read with what was got so far.
        if (RxCachePos >= RxCacheLen && FillCache(left) == 0)
            break;
        const int32_t copied = TakeFromCache(RX_Buffer.data() + got, wanted - got);
        if (copied == 0)
            break;
        got += copied;
        lastTime = elapsedMs(start);
    }
    return static_cast<int32_t>(got);
}

int32_t TSolcom::ReadAvailable(uint32_t MaxBytes, uint32_t TimeoutMs)
{
    CheckHolder("serial port read");
    if (!PortOpen || MaxBytes == 0)
        return 0;
    const uint32_t wanted = std::min(MaxBytes, RX_Buffer_size);
    // Takes what the cache holds, or what one read brings within TimeoutMs; it does not wait for
    // MaxBytes.
    if (RxCachePos < RxCacheLen || FillCache(TimeoutMs) > 0)
        return TakeFromCache(RX_Buffer.data(), wanted);
    return 0;
}

int32_t TSolcom::FillCache(int64_t TimeoutMs)
{
    // Resets first and drops any unread cached bytes, so callers only fill once the cache is used
    // up.
    RxCacheLen = 0;
    RxCachePos = 0;
    if (!PortOpen || RxCache.empty() || TimeoutMs < 0 || handle < 0)
        return 0;
    const auto start = Clock::now();
    do {
        // The timeout is recomputed on each pass, so EINTR retries do not extend it.
        const int ready = waitReady(handle, POLLIN, TimeoutMs - elapsedMs(start));
        if (ready == 0)
            return 0;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        const ssize_t n = ::read(handle, RxCache.data(), RxCache.size());
        if (n > 0) {
            RxCacheLen = static_cast<int32_t>(n);
            if (Trace)
                Trace->Received(RxCache.data(), static_cast<size_t>(n));
            return RxCacheLen;
        }
        // Zero bytes after poll reported data means a hangup, as when a USB adapter is pulled;
        // EAGAIN or EINTR just loop.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            DeviceGone();
            return 0;
        }
    } while (elapsedMs(start) < TimeoutMs);
    // Reached only when time ran out, and RxCacheLen is still 0 there.
    return RxCacheLen;
}

int32_t TSolcom::TakeFromCache(uint8_t* Dest, uint32_t MaxBytes)
{
    if (Dest == nullptr || MaxBytes == 0 || RxCachePos >= RxCacheLen)
        return 0;
    // count is the smaller of the request (capped at BufferSize) and what remains; for example, 10
    // asked with 4 left gives 4.
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(std::min<uint32_t>(MaxBytes, BufferSize)),
                                            RxCacheLen - RxCachePos);
    std::memcpy(Dest, RxCache.data() + RxCachePos, static_cast<size_t>(count));
    RxCachePos += count;
    // A used-up cache resets to 0, which is the state FillCache's callers test for.
    if (RxCachePos >= RxCacheLen) {
        RxCacheLen = 0;
        RxCachePos = 0;
    }
    return count;
}

bool TSolcom::Write(uint32_t BytesToSend)
{
    CheckHolder("serial port write");
    if (!PortOpen)
        return false;
    if (BytesToSend == 0)
        return true;
    // The count must fit TX_Buffer; a longer one fails without sending anything.
    if (BytesToSend > TX_Buffer_size || handle < 0)
        return false;
    // For example, 64 bytes with the default timeouts get 2 × 64 + 1000 = 1128 ms for the whole
    // write.
    const int64_t budget = int64_t(timeouts.WriteTotalTimeoutMultiplier) * BytesToSend + timeouts.WriteTotalTimeoutConstant;
    const auto start = Clock::now();
    uint32_t sent = 0;
    while (true) {
        if (sent == BytesToSend)
            return true;
        const int64_t left = budget - elapsedMs(start);
        // Checked before each attempt, so a write that began in time can still fail part-way with
        // some bytes already sent.
        if (left < 1)
            return false;
        const ssize_t n = ::write(handle, TX_Buffer.data() + sent, BytesToSend - sent);
        if (n > 0) {
            if (Trace)
                Trace->Sent(TX_Buffer.data() + sent, static_cast<size_t>(n));
            sent += static_cast<uint32_t>(n);
            continue;
        }
        // EAGAIN means the kernel queue is full; poll then waits for room within what is left of
        // the budget.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            DeviceGone();
            return false;
        }
        const int ready = waitReady(handle, POLLOUT, left);
        // A poll timeout fails the write; EINTR loops and recomputes the time left.
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return false;
    }
}

void TSolcom::ClearBuffers()
{
    CheckHolder("serial port flush");
    // Cached bytes not yet taken are dropped along with the kernel's queues.
    RxCacheLen = 0;
    RxCachePos = 0;
    if (handle >= 0)
        ::tcflush(handle, TCIOFLUSH);
}

uint32_t TSolcom::RxQue()
{
    CheckHolder("serial port queue");
    if (!PortOpen)
        return 0;
    // Counts both the bytes cached but not yet taken and the bytes the kernel holds.
    const uint32_t cached = static_cast<uint32_t>(RxCacheLen - RxCachePos);
    if (handle < 0)
        return cached;
    int waiting = 0;
    // A failing FIONREAD is taken as a vanished device.
    if (::ioctl(handle, FIONREAD, &waiting) != 0) {
        DeviceGone();
        return 0;
    }
    return cached + static_cast<uint32_t>(std::max(0, waiting));
}

bool TSolcom::DTR(bool DTR_State)
{
    CheckHolder("serial port modem line");
    return modemLine(handle, TIOCM_DTR, DTR_State);
}

bool TSolcom::RTS(bool RTS_State)
{
    CheckHolder("serial port modem line");
    return modemLine(handle, TIOCM_RTS, RTS_State);
}

bool TSolcom::FlushWriteBuffer()
{
    CheckHolder("serial port drain");
    if (handle < 0)
        return false;
    // Not tcdrain: it waits without limit on an adapter that stops taking data.
    const auto outstanding = [this]() -> int64_t {
        int queued = 0;
        // -1 marks a queue that could not be read.
        return ::ioctl(handle, TIOCOUTQ, &queued) == 0 ? queued : -1;
    };
    const auto budget = [this](int64_t queued) {
        // The budget scales with the bytes still queued, at the write timeouts' rate.
        return int64_t(timeouts.WriteTotalTimeoutMultiplier) * queued + timeouts.WriteTotalTimeoutConstant;
    };
    return WaitUntilDrained(outstanding, budget, Cancel);
}

void TSolcom::DeviceGone()
{
    // The buffers stay allocated, and ClosePort now returns false because PortOpen is false; the
    // next DirectOpen assigns the buffers afresh.
    if (handle >= 0)
        ::close(handle);
    handle = -1;
    PortOpen = false;
    RxCacheLen = 0;
    RxCachePos = 0;
}
