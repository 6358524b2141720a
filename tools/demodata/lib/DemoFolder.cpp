/*
 * Writes the demo's served folder: the Pelkor control file with database lines per demo unit, a
 * logger.txt of minimum versions, and one zipped database image per memory size. It also writes
 * the Vigilnav record archive under two names and the demo firmware files. Every write goes
 * through one helper that makes folders, throws on failure and records the relative path, so the
 * caller gets the written paths in order.
 */
#include "DemoFolder.h"
#include "DemoFirmware.h"

#include "ZipWriter.h"
#include "database/DatabaseCatalogue.h"
#include "device/IdentityRules.h"
#include "common/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <stdexcept>

namespace {

QString Hex(uint8_t v)
{
    // Two upper-case hex digits: 6 becomes "06", 171 becomes "AB".
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

QString MemoryName(uint8_t configLo)
{
    return PelkorMemoryFromConfig(configLo).flash.MemoryTypeString;
}

// Every memory size gets its own image, named after it.
QString ImageName(uint8_t configLo)
{
    return QStringLiteral("PelkorDB_%1.bin").arg(MemoryName(configLo));
}

uint8_t MemoryKey(uint8_t configLo)
{
    // Only the low two bits of ConfigLo choose the memory, so units differing only above them
    // share a database image and name.
    return static_cast<uint8_t>(configLo & 0x03);
}

// The log keeps 1/16 of the flash at its top.
PelkorDemoSpec ImageSpecFor(const DemoFolderSpec& spec, uint8_t configLo)
{
    PelkorDemoSpec image = spec.Image;
    image.Seed = spec.Seed;
    image.FlashSize = DemoFlashSize(configLo);
    // A flash of 1048576 bytes, for example, leaves 65536 bytes for the log.
    image.LogBytes = image.FlashSize / 16;
    return image;
}

void Write(const QString& root, const QString& relative, const QByteArray& data, QStringList& written)
{
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    written << relative;
}

QString LoggerTxt(const std::vector<DemoPelkorUnit>& units)
{
    // Lowest VerHi * 256 + VerLo over all units: the default units give 2 * 256 + 1 = 513, an
    // empty list leaves 65535, and VIGILNAV_FW is fixed at 3 * 256 + 1 = 769.
    int lowest = 0xFFFF;
    for (const DemoPelkorUnit& u : units)
        lowest = std::min(lowest, u.VerHi * 256 + u.VerLo);
    return QStringLiteral("; Lägsta godtagna firmwareversioner (VerHi x 256 + VerLo)\n"
                          "PELKOR_FW %1\nPELKOR_GPRS_FW %1\nVIGILNAV_FW %2\n")
        .arg(lowest)
        .arg(3 * 256 + 1);
}

} // namespace

std::vector<DemoPelkorUnit> DemoFolderSpec::DefaultDemoUnits()
{
    std::vector<DemoPelkorUnit> units;
    // Twelve units at firmware 2.1 cover three memory settings times four software bytes; two more
    // follow at 2.2 and 2.3.
    for (uint8_t configLo : {0x00, 0x01, 0x02})
        for (uint8_t software : {0x00, 0x02, 0x04, 0x06})
            units.push_back({0x00, configLo, software, 2, 1});
    // The demo Pelkor after either of the demo folder's firmware builds keeps its database.
    for (uint8_t verLo : {2, 3})
        units.push_back({0x00, 0x02, 0x06, 2, verLo});
    return units;
}

uint32_t DemoFlashSize(uint8_t configLo)
{
    const auto flash = PelkorMemoryFromConfig(configLo).flash;
    return uint32_t{flash.pagesize} * flash.pages;
}

QString DemoDatabaseLines(const std::vector<DemoPelkorUnit>& units)
{
    QString text;
    std::map<uint8_t, uint8_t> names;
    // emplace ignores keys already present, so memories are numbered by first appearance and then
    // listed in key order; the default units' keys 0, 1, 2 get 01, 02, 03.
    for (const DemoPelkorUnit& u : units)
        names.emplace(MemoryKey(u.ConfigLo), static_cast<uint8_t>(names.size() + 1));
    for (const auto& [memory, number] : names)
        text += QStringLiteral("NAME_DB %1 Fartkameror och ISA-data för Norden och Europa (%2)\n")
                    .arg(Hex(number), MemoryName(memory));
    QString areas;
    for (uint8_t area : DemoRequiredAreas())
        areas += Hex(area);
    for (const DemoPelkorUnit& u : units) {
        // Five bytes as ten hex digits: the unit {0x00, 0x01, 0x04, 2, 1} gives "0001040201".
        const QString device = Hex(u.ConfigHi) + Hex(u.ConfigLo) + Hex(u.SoftwareConfig) + Hex(u.VerHi) + Hex(u.VerLo);
        // A newer format this program version does not take, listed first: it must be passed by.
        text += QStringLiteral("DB 0603%1 PelkorDB_v7.bin %2 %3\n").arg(device, areas, Hex(names.at(MemoryKey(u.ConfigLo))));
        text += QStringLiteral("DB 0600%1 %2 %3 %4\n").arg(device, ImageName(u.ConfigLo), areas, Hex(names.at(MemoryKey(u.ConfigLo))));
    }
    return text;
}

QString DemoPelkorTxt(const std::vector<DemoPelkorUnit>& units)
{
    return QStringLiteral("; Styrfil för PelkorLoader (demodata)\n"
                          "MIN_MAC_VER 0615\n"
                          "CURRENT_MAC_VER 0615\n")
           + DemoDatabaseLines(units);
}

QStringList WriteDemoFolder(const QString& root, const DemoFolderSpec& spec)
{
    QStringList written;
    const QString controlFile = QDir(root).filePath(QStringLiteral("pelkor.txt"));
    QString text = DemoPelkorTxt(spec.Units);
    QFile existing(controlFile);
    if (existing.open(QIODevice::ReadOnly)) {
        // Another control file is kept, with its own database lines replaced by ours.
        text.clear();
        // Decoded as Windows-1252 and split on any line ending; blank, DB and NAME_DB lines are
        // dropped.
        for (const QString& line : FromWindows1252(existing.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            const QString key = line.trimmed().section(QRegularExpression(QStringLiteral("[ \t]")), 0, 0);
            if (!line.isEmpty() && key != QLatin1String("DB") && key != QLatin1String("NAME_DB"))
                text += line + QLatin1Char('\n');
        }
        text += DemoDatabaseLines(spec.Units);
    }
    // CRLF line endings, written as Latin-1.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    Write(root, QStringLiteral("pelkor.txt"), text.toLatin1(), written);
    // An existing logger.txt is left as it is.
    if (!QFileInfo::exists(QDir(root).filePath(QStringLiteral("logger.txt"))))
        Write(root, QStringLiteral("logger.txt"), LoggerTxt(spec.Units).toLatin1(), written);

    std::map<uint8_t, bool> done;
    for (const DemoPelkorUnit& u : spec.Units) {
        // One image and zip per memory key; later units with the same key are skipped.
        if (done[MemoryKey(u.ConfigLo)])
            continue;
        done[MemoryKey(u.ConfigLo)] = true;
        const std::vector<uint8_t> image = GeneratePelkorImage(ImageSpecFor(spec, u.ConfigLo));
        const QString name = ImageName(u.ConfigLo);
        const QByteArray archive = BuildZip(
            {{name, QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())), spec.DosDateTime}});
        Write(root, QStringLiteral("pelkor/") + DatabaseZipFilename(name), archive, written);
    }

    VigilnavDemoSpec vigilnav = spec.Vigilnav;
    // Seed plus one, so the Vigilnav records come from a different seed than the Pelkor images.
    vigilnav.Seed = spec.Seed + 1;
    const QByteArray archive = BuildZip({{QStringLiteral("Vigilnav.OUT"), GenerateVigilnavRecords(vigilnav), spec.DosDateTime}});
    Write(root, QStringLiteral("quibbel/Vigilnav.zip"), archive, written);
    // The same archive under a second name.
    Write(root, QStringLiteral("quibbel/Vigilnav.OUT.zip"), archive, written);
    for (const auto& [path, bytes] : DemoFirmwareFiles())
        Write(root, path, bytes, written);
    return written;
}
