/*
 * Lowers an FTDI adapter's latency for the open line in two ways: the serial driver's low-latency
 * flag by ioctl, and the latency_timer attribute in sysfs, written to 1 ms unless it already is.
 * DecideLowLatency chooses between the two from the flag result and the timer as read.
 * TSolcom::AskForLowLatency records the outcome after a successful open.
 */
#include "serial/LowLatency.h"

#include "serial/Solcom.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

QString LatencyTimerPath(const QString& sysfsRoot, const QString& ttyName)
{
    return sysfsRoot + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device/latency_timer");
}

std::optional<int> ReadLatencyTimer(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Sixteen bytes hold any value from 0 to 255 with its line end; trimmed text such as "16\n"
    // reads as 16.
    const int ms = QString::fromLatin1(file.read(16)).trimmed().toInt(&ok);
    // A value outside one byte is treated as unreadable, so DecideLowLatency then treats the timer
    // as unknown.
    if (!ok || ms < 0 || ms > 255)
        return std::nullopt;
    return ms;
}

bool WriteLatencyTimer(const QString& path, int ms)
{
    // Opened as a shell's ">" opens it, but without O_CREAT: where the driver offers no such
    // attribute, none is made up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    // For example, 1 is written as "1\n", two bytes.
    const QByteArray text = QByteArray::number(ms) + '\n';
    ssize_t n;
    do {
        n = ::write(fd, text.constData(), size_t(text.size()));
    } while (n < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    // A short write counts as failure, and so does a failing close.
    return n == text.size() && closed;
}

bool RequestDriverLowLatency(int fd)
{
    if (fd < 0)
        return false;
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0)
        return false;
    // The existing flags are kept; only the low-latency bit is added.
    info.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &info) == 0;
}

LowLatencyOutcome DecideLowLatency(bool driverTookFlag, std::optional<int> timer, const std::function<bool()>& lowerTimer)
{
    // For example, a timer at 1 gives DriverFlag when the flag was taken and AlreadyLow when it
    // was refused; no write is attempted in either case.
    if (timer && *timer <= LowestLatencyTimerMs)
        return driverTookFlag ? LowLatencyOutcome::DriverFlag : LowLatencyOutcome::AlreadyLow;
    // A driver may take the flag and still leave the chip's timer where it was; only a timer that
    // cannot be read is left to the driver's word.
    if (driverTookFlag && !timer)
        return LowLatencyOutcome::DriverFlag;
    // Reached with a readable timer above 1, or with neither the flag nor a readable timer;
    // lowerTimer runs only here.
    return lowerTimer() ? LowLatencyOutcome::TimerSet : LowLatencyOutcome::Refused;
}

LowLatencyOutcome RequestLowLatency(int fd, const QString& timerPath)
{
    const bool driverTookFlag = RequestDriverLowLatency(fd);
    return DecideLowLatency(driverTookFlag, ReadLatencyTimer(timerPath),
                            [&] { return WriteLatencyTimer(timerPath, LowestLatencyTimerMs); });
}

QString LowLatencyAdvice()
{
    return QStringLiteral("FTDI-adapterns fördröjning (latency_timer) kunde inte sänkas till 1 ms, så varje svar "
                          "från enheten väntar kvar i adaptern (16 ms som standard) och överföringen går "
                          "långsammare. Installera programmets udev-regel, eller lägg till "
                          "ATTR{latency_timer}=\"1\" för 0403:6001 i en egen udev-regel.");
}

void TSolcom::AskForLowLatency()
{
    // Only an FTDI line with an open descriptor is asked; the timer path uses the node's file
    // name, so /dev/ttyUSB0 gives ttyUSB0.
    LowLatency = ftdi && handle >= 0 ? RequestLowLatency(handle, LatencyTimerPath(SysfsRoot, QFileInfo(Portname).fileName()))
                                     : LowLatencyOutcome::NotRequested;
}
