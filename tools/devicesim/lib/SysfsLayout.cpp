/*
 * Builds and tears down a fake sysfs and /dev tree under a chosen root so one emulated USB serial
 * adapter looks plugged in. Every path derives from the root, the tty name and the adapter kind,
 * which picks the vendor files, the driver name and whether the tty sits below an FTDI port
 * folder. Create makes the tree, Unbind strips the driver and tty while the USB device stays, and
 * Remove unplugs it.
 */
#include "SysfsLayout.h"

#include "serial/LowLatency.h"

#include <QDir>
#include <QFile>

namespace devicesim {

namespace {

// A fixed host-controller path; each adapter's device folder sits below it inside root.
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
    // The old link is removed first because QFile::link does not replace an existing file.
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
    // With root /tmp/r and tty ttyUSB0 this gives /tmp/r/sys/devices/.../usb1/1-ttyUSB0.
    return root + PciBus + QStringLiteral("/1-") + ttyName;
}

QString SysfsLayout::interfaceFolder() const
{
    return usbDevice() + QStringLiteral("/1-") + ttyName + QStringLiteral(":1.0");
}

// An FTDI adapter's tty sits under its usb-serial port, which carries the latency timer.
QString SysfsLayout::ttyFolder() const
{
    return kind == AdapterKind::Ftdi ? interfaceFolder() + QLatin1Char('/') + ttyName + QStringLiteral("/tty/") + ttyName
                                     : interfaceFolder() + QStringLiteral("/tty/") + ttyName;
}

QString SysfsLayout::DeviceNumber() const
{
    return kind == AdapterKind::Ftdi ? QStringLiteral("188:0") : QStringLiteral("166:0");
}

void SysfsLayout::Unbind() const
{
    QFile::remove(interfaceFolder() + QStringLiteral("/driver"));
    // The USB device folder, its vendor files and its bus link stay in place.
    QDir(ttyFolder()).removeRecursively();
    QFile::remove(SysfsRoot() + QStringLiteral("/class/tty/") + ttyName);
    QFile::remove(Node());
}

bool SysfsLayout::Create(const QString& target)
{
    const QString device = usbDevice();
    const QString interface = interfaceFolder();
    // The tty's "device" link leads to the FTDI port folder.
    const QString ftdiPort = interface + QLatin1Char('/') + ttyName;
    const QString ttyDir = ttyFolder();
    const QString driver = SysfsRoot() + QStringLiteral("/bus/usb/drivers/")
        + (kind == AdapterKind::Ftdi ? QStringLiteral("ftdi_sio") : QStringLiteral("cdc_acm"));
    const QString busLink = SysfsRoot() + QStringLiteral("/bus/usb/devices/1-") + ttyName;
    const bool maker = kind == AdapterKind::Maker;
    const QString serialDir = root + QStringLiteral("/sys/devices/platform/serial8250/tty/ttyS0");
    const QString classDir = SysfsRoot() + QStringLiteral("/class/tty");

    // Each step runs only while every earlier one succeeded, so the first failure skips the rest.
    bool ok = QDir().mkpath(ttyDir) && QDir().mkpath(serialDir) && QDir().mkpath(classDir) && QDir().mkpath(DevRoot());
    ok = ok && writeText(device + QStringLiteral("/idVendor"), maker ? "04d8\n" : "0403\n");
    ok = ok && writeText(device + QStringLiteral("/idProduct"), maker ? "ff16\n" : "6001\n");
    ok = ok && writeText(device + QStringLiteral("/manufacturer"), maker ? "Pelkor\n" : "FTDI\n");
    ok = ok && writeText(device + QStringLiteral("/product"), maker ? "Pelkor USB\n" : "FT232R USB UART\n");
    ok = ok && writeText(ttyDir + QStringLiteral("/dev"), DeviceNumber().toLatin1() + '\n');
    ok = ok && QDir().mkpath(driver) && QDir().mkpath(QFileInfo(busLink).absolutePath());
    ok = ok && relativeLink(driver, interface + QStringLiteral("/driver")) && relativeLink(device, busLink);
    if (kind == AdapterKind::Ftdi) {
        ok = ok && writeText(ftdiPort + QStringLiteral("/latency_timer"), QByteArray::number(DefaultLatencyTimerMs) + '\n');
        ok = ok && relativeLink(ftdiPort, ttyDir + QStringLiteral("/device"));
    }
    // ttyS0 is linked only if absent, so several layouts under one root share it.
    ok = ok && (QFileInfo::exists(classDir + QStringLiteral("/ttyS0")) || relativeLink(serialDir, classDir + QStringLiteral("/ttyS0")));
    ok = ok && relativeLink(ttyDir, classDir + QLatin1Char('/') + ttyName);
    // The node is cleared even after a failure, so a failed Create leaves no stale node.
    QFile::remove(Node());
    ok = ok && QFile::link(target, Node());
    return ok;
}

void SysfsLayout::Remove()
{
    QFile::remove(Node());
    QFile::remove(SysfsRoot() + QStringLiteral("/class/tty/") + ttyName);
    QFile::remove(SysfsRoot() + QStringLiteral("/bus/usb/devices/1-") + ttyName);
    // Driver folders and ttyS0 are left in place.
    QDir(usbDevice()).removeRecursively();
}

} // namespace devicesim
