#include "SysfsLayout.h"

#include "serial/LowLatency.h"

#include <QDir>
#include <QFile>

namespace devicesim {

namespace {

const QString PciBus = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1");

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Creates link -> target with target written relative to the link's folder, as sysfs does.
bool relativeLink(const QString& target, const QString& link)
{
    const QDir linkDir = QFileInfo(link).absoluteDir();
    QFile::remove(link);
    return QFile::link(linkDir.relativeFilePath(target), link);
}

} // namespace

SysfsLayout::SysfsLayout(const QString& rootFolder, const QString& tty, AdapterKind adapter)
    : root(QDir(rootFolder).absolutePath())
    , ttyName(tty)
    , kind(adapter)
{
}

QString SysfsLayout::LatencyTimer() const
{
    return LatencyTimerPath(SysfsRoot(), ttyName);
}

QString SysfsLayout::usbDevice() const
{
    return root + PciBus + QStringLiteral("/1-") + ttyName;
}

bool SysfsLayout::Create(const QString& target)
{
    const QString device = usbDevice();
    const QString interface = device + QStringLiteral("/1-") + ttyName + QStringLiteral(":1.0");
    // An FTDI adapter's tty sits under its usb-serial port, which carries the latency timer;
    // the tty's "device" link leads there.
    const QString ftdiPort = interface + QLatin1Char('/') + ttyName;
    const QString ttyDir = kind == AdapterKind::Ftdi ? ftdiPort + QStringLiteral("/tty/") + ttyName
                                                     : interface + QStringLiteral("/tty/") + ttyName;
    const bool maker = kind == AdapterKind::Maker;
    const QString serialDir = root + QStringLiteral("/sys/devices/platform/serial8250/tty/ttyS0");
    const QString classDir = SysfsRoot() + QStringLiteral("/class/tty");

    bool ok = QDir().mkpath(ttyDir) && QDir().mkpath(serialDir) && QDir().mkpath(classDir) && QDir().mkpath(DevRoot());
    ok = ok && writeText(device + QStringLiteral("/idVendor"), maker ? "04d8\n" : "0403\n");
    ok = ok && writeText(device + QStringLiteral("/idProduct"), maker ? "ff16\n" : "6001\n");
    ok = ok && writeText(device + QStringLiteral("/manufacturer"), maker ? "Pelkor\n" : "FTDI\n");
    ok = ok && writeText(device + QStringLiteral("/product"), maker ? "Pelkor USB\n" : "FT232R USB UART\n");
    ok = ok && writeText(ttyDir + QStringLiteral("/dev"), "188:0\n");
    if (kind == AdapterKind::Ftdi) {
        ok = ok && writeText(ftdiPort + QStringLiteral("/latency_timer"), QByteArray::number(DefaultLatencyTimerMs) + '\n');
        ok = ok && relativeLink(ftdiPort, ttyDir + QStringLiteral("/device"));
    }
    ok = ok && (QFileInfo::exists(classDir + QStringLiteral("/ttyS0")) || relativeLink(serialDir, classDir + QStringLiteral("/ttyS0")));
    ok = ok && relativeLink(ttyDir, classDir + QLatin1Char('/') + ttyName);
    QFile::remove(Node());
    ok = ok && QFile::link(target, Node());
    return ok;
}

void SysfsLayout::Remove()
{
    QFile::remove(Node());
    QFile::remove(SysfsRoot() + QStringLiteral("/class/tty/") + ttyName);
    QDir(usbDevice()).removeRecursively();
}

} // namespace devicesim
