/*
 * Lists serial ports from a sysfs tree, finds the USB vendor and product ids above each port, and
 * keeps the ports whose pair matches one of the two known adapters. Each tty class entry is
 * resolved to its canonical path and walked upward to the nearest folder with an id file. Both ids
 * are read from that folder as hexadecimal text. The sysfs and device roots are parameters, not
 * fixed paths.
 */
#include "serial/SerialAdapters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr uint16_t MakerVendor = 0x04D8;
constexpr uint16_t MakerProduct = 0xFF16;
constexpr uint16_t FtdiVendor = 0x0403;
constexpr uint16_t FtdiProduct = 0x6001;

} // namespace

uint16_t ReadUsbId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // Parsed as base 16, so "0403\n" gives 0x0403; text that is not hexadecimal fails and gives 0.
    const uint value = QString::fromLatin1(file.read(16)).trimmed().toUInt(&ok, 16);
    // A number wider than 16 bits, such as "10000", also counts as 0.
    return ok && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

QString UsbDeviceFolder(const QString& resolved, const QString& root)
{
    QDir dir(resolved);
    while (true) {
        // Either file is enough to stop the walk; a missing partner file then reads as 0.
        if (QFileInfo::exists(dir.filePath(QStringLiteral("idVendor"))) || QFileInfo::exists(dir.filePath(QStringLiteral("idProduct"))))
            return dir.absolutePath();
        const QString path = dir.absolutePath();
        // The walk stops at the sysfs root, at the file system root, or when cdUp fails, so it
        // never climbs out of the tree.
        if (path == root || path == QStringLiteral("/") || !dir.cdUp())
            return {};
    }
}

namespace {

void findUsbIds(const QString& resolved, const QString& root, SerialPortEntry& entry)
{
    const QString device = UsbDeviceFolder(resolved, root);
    if (device.isEmpty())
        return;
    entry.Vendor = ReadUsbId(device + QStringLiteral("/idVendor"));
    entry.Product = ReadUsbId(device + QStringLiteral("/idProduct"));
}

} // namespace

AdapterKind AdapterKindOf(uint16_t vendor, uint16_t product)
{
    if (vendor == MakerVendor && product == MakerProduct)
        return AdapterKind::Maker;
    if (vendor == FtdiVendor && product == FtdiProduct)
        return AdapterKind::Ftdi;
    return AdapterKind::None;
}

QString AdapterKindName(AdapterKind kind)
{
    switch (kind) {
    case AdapterKind::Maker:
        return QStringLiteral("tillverkarens USB-gränssnitt");
    case AdapterKind::Ftdi:
        return QStringLiteral("FTDI FT232");
    case AdapterKind::None:
        break;
    }
    return {};
}

std::vector<SerialPortEntry> ListSerialPorts(const QString& sysfsRoot, const QString& devRoot)
{
    // UsbDeviceFolder compares this canonical root with canonical ancestors; the root is empty
    // when sysfsRoot does not exist, and then no ids are sought.
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    const QDir classDir(sysfsRoot + QStringLiteral("/class/tty"));
    QStringList names = classDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Sorting gives a fixed order, so the first adapter is the same on every walk; for example,
    // ttyACM0 comes before ttyUSB0.
    std::sort(names.begin(), names.end());

    std::vector<SerialPortEntry> ports;
    for (const QString& name : names) {
        SerialPortEntry entry;
        entry.TtyName = name;
        entry.Node = devRoot + QLatin1Char('/') + name;
        // An entry that cannot be resolved keeps ids 0 and is still listed.
        const QString resolved = QFileInfo(classDir.filePath(name)).canonicalFilePath();
        if (!resolved.isEmpty() && !root.isEmpty())
            findUsbIds(resolved, root, entry);
        ports.push_back(entry);
    }
    return ports;
}

std::vector<SerialPortEntry> ListDeviceAdapters(const QString& sysfsRoot, const QString& devRoot)
{
    std::vector<SerialPortEntry> adapters;
    for (const SerialPortEntry& port : ListSerialPorts(sysfsRoot, devRoot)) {
        if (port.Kind() != AdapterKind::None)
            adapters.push_back(port);
    }
    return adapters;
}

QString ComputerNameFromHostName(const QString& hostName)
{
    const qsizetype local = hostName.indexOf(QStringLiteral(".local"));
    // Cuts at the first ".local" anywhere, so "box.localdomain" also becomes "box"; a name without
    // ".local" is returned whole.
    return local < 0 ? hostName : hostName.left(local);
}
