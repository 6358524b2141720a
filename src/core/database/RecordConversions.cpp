/*
 * Converts between FileRecord and the device forms KameraPos and MemPos. Each device form keeps
 * the bearing in the low four bits of its flag byte and position flags in higher bits; a FlagLink
 * table says which file flag bit goes to which device bit, and FileFlagsFrom and DeviceFlagsFrom
 * apply one in either direction. New FileRecords take their fixed fields from NewFileRecord.
 */
#include "database/RecordConversions.h"

#include "database/Countries.h"

#include <span>

namespace {
// A position flag of the exchange form and the bit that carries it in a device form.
struct FlagLink {
    uint8_t FileBit;
    uint8_t DeviceBit;
};

constexpr FlagLink KameraPosLinks[] = {{1, 6}, {3, 5}, {4, 4}};
constexpr FlagLink MemPosLinks[] = {{1, 4}, {2, 7}, {3, 5}, {4, 6}};

constexpr uint8_t ActiveFlag = 0x01;
constexpr uint8_t BearingMask = 0x0F;

uint8_t FileFlagsFrom(uint8_t deviceFlags, std::span<const FlagLink> links)
{
    // Every converted record comes out active, whatever the device flags: KameraPos flags 0x43
    // give bearing 3 and file flags 0x01 | 0x02 = 0x03.
    uint8_t flags = ActiveFlag;
    for (const FlagLink& l : links)
        if (deviceFlags & (1u << l.DeviceBit))
            flags |= static_cast<uint8_t>(1u << l.FileBit);
    return flags;
}

uint8_t DeviceFlagsFrom(uint8_t fileFlags, std::span<const FlagLink> links)
{
    // Only linked bits carry over; the active flag and unlinked file bits are dropped, leaving the
    // low four bits free for the bearing.
    uint8_t flags = 0;
    for (const FlagLink& l : links)
        if (fileFlags & (1u << l.FileBit))
            flags |= static_cast<uint8_t>(1u << l.DeviceBit);
    return flags;
}

// Everything but the coordinates, bearing, speed and flags.
FileRecord NewFileRecord(float lat, float lon, const QDateTime& now)
{
    FileRecord fr{};
    // Looked up once from the position; it sets both the country code and the short name.
    const QString country = GetCountry(lat, lon);
    fr.Modified = DateTimeToTimeStamp(now);
    fr.ValidStart = fr.Modified;
    fr.ValidStop = DateTimeToTimeStamp(now.addMonths(120));
    fr.PosClass = 1;
    fr.PosSubClass = 1;
    fr.PosSource = 2;
    fr.ReliablePos = 254;
    SetRecordText(fr.CountryCode, country);
    SetRecordText(fr.ShortName, ShortNameFor(country));
    SetRecordText(fr.Description, QStringLiteral("Egenhändigt sparad position"));
    return fr;
}
} // namespace

QString ShortNameFor(const QString& country)
{
    // Exact match on lower-case two-letter codes; any other value gets the default name.
    if (country == QLatin1String("se"))
        return QStringLiteral("Fartkamera");
    if (country == QLatin1String("no"))
        return QStringLiteral("Fotoboks");
    if (country == QLatin1String("fi"))
        return QStringLiteral("Kamera");
    return QStringLiteral("Speedcam");
}


FileRecord KameraPosToFileRecord(const KameraPos& kp, const QDateTime& now)
{
    FileRecord fr = NewFileRecord(kp.lat, kp.lon, now);
    fr.Latitude = FloatToPic32(kp.lat);
    fr.Longitude = FloatToPic32(kp.lon);
    fr.Bearing = kp.flags & BearingMask;
    fr.SpeedLimit = kp.Speed;
    fr.Flags = FileFlagsFrom(kp.flags, KameraPosLinks);
    return fr;
}

KameraPos FileRecordToKameraPos(const FileRecord& fr)
{
    KameraPos kp{};
    kp.lat = Pic32ToFloat(fr.Latitude);
    kp.lon = Pic32ToFloat(fr.Longitude);
    // Only the low byte of SpeedLimit fits: a limit of 300 becomes 44.
    kp.Speed = static_cast<uint8_t>(fr.SpeedLimit & 0xFF);
    kp.flags = static_cast<uint8_t>((fr.Bearing & BearingMask) | DeviceFlagsFrom(fr.Flags, KameraPosLinks));
    return kp;
}

FileRecord MemPosToFileRecord(const MemPos& mp, const QDateTime& now)
{
    FileRecord fr = NewFileRecord(Pic32ToFloat(mp.lat), Pic32ToFloat(mp.lon), now);
    // The Pic32 coordinates are copied through unchanged; they are decoded only for the country
    // lookup, which is where a corrupt value throws.
    fr.Latitude = mp.lat;
    fr.Longitude = mp.lon;
    fr.Bearing = mp.memflags & BearingMask;
    fr.SpeedLimit = mp.memspeed;
    fr.Flags = FileFlagsFrom(mp.memflags, MemPosLinks);
    return fr;
}

MemPos FileRecordToMemPos(const FileRecord& fr)
{
    MemPos mp{};
    mp.lat = fr.Latitude;
    mp.lon = fr.Longitude;
    mp.memspeed = static_cast<uint8_t>(fr.SpeedLimit & 0xFF);
    mp.memflags = static_cast<uint8_t>((fr.Bearing & BearingMask) | DeviceFlagsFrom(fr.Flags, MemPosLinks));
    return mp;
}
