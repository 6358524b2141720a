/*
 * Writes and reads the backup file format: a magic line, one "Key: value" line per header item, an
 * empty line, then the stored flash ranges back to back and the EEPROM bytes. Decoding refuses the
 * whole file unless every header line parses and each key but FlashRange appears once. Every range
 * must fit inside the declared flash size, and the file length must equal the header plus all
 * range lengths plus EepromBytes. Only then is the caller's backup replaced.
 */
#include "flash/DeviceBackup.h"

#include "common/DeviceSerial.h"

#include <QList>
#include <QSet>

#include <cstdint>
#include <optional>

namespace {

const QByteArray Magic = QByteArrayLiteral("PelkorLoader backup 1");
const QByteArray HeaderEnd = QByteArrayLiteral("\n\n");

QByteArray line(const char* key, const QString& value)
{
    QString oneLine = value;
    // A newline in a value would end the line early or end the header, so it becomes a space.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArray(key) + ": " + oneLine.toUtf8() + '\n';
}

QString hex6(uint32_t value)
{
    // At least six upper-case hex digits: 0x1F00 gives "001F00".
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

bool fail(QString& error)
{
    error = QStringLiteral("Filen är ingen giltig säkerhetskopia");
    return false;
}

} // namespace

QByteArray EncodeDeviceBackup(const DeviceBackup& backup)
{
    QByteArray out = Magic + '\n';
    out += line("Unit", backup.UnitName);
    out += line("Version", backup.UnitVersion);
    out += line("MemoryType", backup.MemoryType);
    out += line("Serial", QString::number(backup.Serial));
    out += line("PageSize", QString::number(backup.PageSize));
    out += line("Pages", QString::number(backup.Pages));
    out += line("FlashSize", QString::number(backup.FlashSize));
    // Stored in UTC, so a reader gets the same moment wherever it was taken.
    out += line("Taken", backup.Taken.toUTC().toString(Qt::ISODate));
    for (const FlashBlock& range : backup.FlashRanges)
        out += line("FlashRange", hex6(range.address) + QStringLiteral(" ") + hex6(range.length));
    out += line("EepromBytes", QString::number(backup.Eeprom.size()));
    // Swapping the final newline for "\n\n" ends the header with the last line followed by one
    // empty line.
    out.chop(1);
    out += HeaderEnd;
    return out + backup.Flash + backup.Eeprom;
}

bool DecodeDeviceBackup(const QByteArray& data, DeviceBackup& backup, QString& error)
{
    // The first empty line ends the header; the encoder keeps newlines out of values, so none
    // comes earlier.
    const qsizetype end = data.indexOf(HeaderEnd);
    if (end < 0 || !data.startsWith(Magic + '\n'))
        return fail(error);
    DeviceBackup read;
    qsizetype eepromBytes = -1;
    // Summed in 64 bits: a file's lengths must not wrap around to a small total.
    uint64_t flashBytes = 0;
    QSet<QByteArray> seen;
    bool ok = true;
    const QList<QByteArray> lines = data.left(end).split('\n');
    // Skips the magic line.
    for (const QByteArray& raw : lines.mid(1)) {
        const qsizetype colon = raw.indexOf(": ");
        if (colon < 0)
            return fail(error);
        const QByteArray key = raw.left(colon);
        const QString value = QString::fromUtf8(raw.mid(colon + 2));
        // Every line but a range says one thing once; a second size would make the ranges
        // checked against one flash and written to another.
        if (key != "FlashRange" && seen.contains(key))
            return fail(error);
        seen.insert(key);
        bool good = true;
        if (key == "Unit")
            read.UnitName = value;
        else if (key == "Version")
            read.UnitVersion = value;
        else if (key == "MemoryType")
            read.MemoryType = value;
        else if (key == "Serial") {
            const std::optional<DeviceSerial> serial = DeviceSerial::Parse(value);
            good = serial.has_value();
            // A serial that does not parse still stores a default value, but good is false, so the
            // file is refused below.
            read.Serial = serial.value_or(DeviceSerial()).Number();
        }
        else if (key == "PageSize")
            read.PageSize = value.toUInt(&good);
        else if (key == "Pages")
            read.Pages = value.toUInt(&good);
        else if (key == "FlashSize")
            read.FlashSize = value.toUInt(&good);
        else if (key == "Taken")
            good = (read.Taken = QDateTime::fromString(value, Qt::ISODate)).isValid();
        else if (key == "EepromBytes")
            eepromBytes = value.toInt(&good);
        else if (key == "FlashRange") {
            const QStringList parts = value.split(QLatin1Char(' '));
            bool goodLength = false;
            // Addresses and lengths are hex. A missing part reads as empty, which fails the
            // conversion.
            const uint32_t address = parts.value(0).toUInt(&good, 16);
            const uint32_t length = parts.value(1).toUInt(&goodLength, 16);
            // Keeps the running total within 32 bits, so every offset stored in a FlashBlock fits.
            good = good && goodLength && parts.size() == 2 && flashBytes + length <= UINT32_MAX;
            // The offset is the total of the earlier lengths: ranges of 0x100 and 0x80 get offsets
            // 0 and 0x100.
            read.FlashRanges.push_back({address, uint32_t(flashBytes), length});
            flashBytes += length;
        }
        ok = ok && good;
    }
    // Ranges are judged against the one flash size the file declares, wherever that line stands.
    for (const FlashBlock& range : read.FlashRanges)
        ok = ok && uint64_t(range.address) + range.length <= read.FlashSize;
    const qsizetype payload = end + HeaderEnd.size();
    // A missing EepromBytes line stays -1 and is refused. The size must match exactly: with a
    // 200-byte header, ranges of 0x100 and 0x80 and EepromBytes 512, the file must be 200 + 384 +
    // 512 = 1096 bytes.
    if (!ok || eepromBytes < 0 || uint64_t(data.size()) != uint64_t(payload) + flashBytes + uint64_t(eepromBytes))
        return fail(error);
    read.Flash = data.mid(payload, qsizetype(flashBytes));
    read.Eeprom = data.mid(payload + qsizetype(flashBytes));
    // Assigned only after every check has passed, so a refused file leaves the caller's backup as
    // it was.
    backup = read;
    return true;
}
