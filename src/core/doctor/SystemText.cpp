/*
 * Parses the small system texts the connection checks read: a process's status, a udev database
 * record, udev rules files and a sysfs dev file. Each function works only on the bytes it is
 * given, and ParseProcStatus, ParseUdevRecord and DeviceNumber give an empty or absent result
 * instead of failing.
 */
#include "doctor/SystemText.h"

#include <QRegularExpression>

namespace {

// The numbers after a "Key:" line's tab, or nothing when the line is not there.
std::optional<QList<QByteArray>> Field(const QByteArray& text, const QByteArray& key)
{
    // The first line that starts with the key wins. simplified turns the tabs into single spaces.
    // An empty value gives one empty field, which a numeric parse then rejects.
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).simplified().split(' ');
    }
    return std::nullopt;
}

// The file-system id: the fourth of real, effective, saved and file-system.
std::optional<uint32_t> FileSystemId(const std::optional<QList<QByteArray>>& ids)
{
    // For example, "Uid:\t1000\t1000\t1000\t1001" gives 1001, the fourth field. Fewer than four
    // fields or a non-number give nothing.
    if (!ids || ids->size() < 4)
        return std::nullopt;
    bool ok = false;
    const uint32_t id = ids->at(3).toUInt(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

// Zero-padded lowercase hex, so 0x403 at width 4 gives "0403", as the ATTRS values are written.
QString Hex(uint16_t id, int width)
{
    return QStringLiteral("%1").arg(id, width, 16, QLatin1Char('0'));
}

} // namespace

std::optional<Credentials> ParseProcStatus(const QByteArray& text)
{
    const auto uid = FileSystemId(Field(text, "Uid:"));
    const auto gid = FileSystemId(Field(text, "Gid:"));
    if (!uid || !gid)
        return std::nullopt;
    Credentials who{*uid, *gid, {}};
    if (const auto groups = Field(text, "Groups:")) {
        for (const QByteArray& group : *groups) {
            bool ok = false;
            const uint32_t id = group.toUInt(&ok);
            // Non-numeric entries are skipped, so an empty "Groups:" line gives no groups.
            if (ok)
                who.groups.push_back(id);
        }
    }
    return who;
}

UdevRecord ParseUdevRecord(const QByteArray& text)
{
    UdevRecord record;
    for (const QByteArray& line : text.split('\n')) {
        // The value after the two-character prefix. Lines with other prefixes are ignored.
        const QString value = QString::fromUtf8(line.mid(2)).trimmed();
        if (line.startsWith("G:") || line.startsWith("Q:"))
            record.tags.insert(value);
        else if (line.startsWith("E:"))
            record.properties.insert(value);
    }
    return record;
}

bool RulesClaimDevice(const QByteArray& rules, uint16_t vendor, uint16_t product)
{
    // ENV{PRODUCT} writes the ids without leading zeros: "403/6001/600".
    const QString productKey = QStringLiteral("ENV{PRODUCT}==\"%1/%2/").arg(vendor, 0, 16).arg(product, 0, 16);
    // For vendor 0x0403 and product 0x6001 this matches ATTRS{idVendor}=="0403", in either case.
    // Both ids have to appear on the same line.
    const QRegularExpression vendorAttr(QStringLiteral("ATTRS\\{idVendor\\}==\"%1\"").arg(Hex(vendor, 4)),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression productAttr(QStringLiteral("ATTRS\\{idProduct\\}==\"%1\"").arg(Hex(product, 4)),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray& raw : rules.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.contains(productKey, Qt::CaseInsensitive))
            return true;
        if (vendorAttr.match(line).hasMatch() && productAttr.match(line).hasMatch())
            return true;
    }
    return false;
}

QString DeviceNumber(const QByteArray& devFile)
{
    // Only digits, a colon and digits count after trimming, so "188:0\n" gives "188:0" and
    // anything else gives an empty string.
    static const QRegularExpression number(QStringLiteral("^\\d+:\\d+$"));
    const QString text = QString::fromLatin1(devFile).trimmed();
    return number.match(text).hasMatch() ? text : QString();
}
