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

// A sysfs id file holds four hexadecimal digits and a line end; anything else counts as 0.
uint16_t readHexId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const uint value = QString::fromLatin1(file.read(16)).trimmed().toUInt(&ok, 16);
    return ok && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

// Walks from the resolved tty directory towards the root; the first directory that carries an
// idVendor or idProduct file is the USB device.
void findUsbIds(const QString& resolved, const QString& root, SerialPortEntry& entry)
{
    QDir dir(resolved);
    while (true) {
        const QString vendorPath = dir.filePath(QStringLiteral("idVendor"));
        const QString productPath = dir.filePath(QStringLiteral("idProduct"));
        if (QFileInfo::exists(vendorPath) || QFileInfo::exists(productPath)) {
            entry.Vendor = readHexId(vendorPath);
            entry.Product = readHexId(productPath);
            return;
        }
        const QString path = dir.absolutePath();
        if (path == root || path == QStringLiteral("/") || !dir.cdUp())
            return;
    }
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
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    const QDir classDir(sysfsRoot + QStringLiteral("/class/tty"));
    QStringList names = classDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());

    std::vector<SerialPortEntry> ports;
    for (const QString& name : names) {
        SerialPortEntry entry;
        entry.TtyName = name;
        entry.Node = devRoot + QLatin1Char('/') + name;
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
    return local < 0 ? hostName : hostName.left(local);
}
