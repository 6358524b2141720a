/*
 * Builds a Vigilnav flash image from the server's FileRecords and turns a downloaded archive into
 * a database entry. VigilnavDatabaseFromArchive unpacks the first archive member, then
 * BuildVigilnavImage filters its records by flags, position and the unit's flash size, writes one
 * MemPos per kept record after the header, and writes the header with the count last.
 */
#include "database/VigilnavImage.h"

#include "database/ZipArchive.h"
#include "records/PositionRecords.h"

#include <QLocale>

#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr float NotAPosition = 512.0f;

bool TakenByUnit(const FileRecord& r, uint32_t flashsize)
{
    // Below the Nordic-only size a unit takes no positions and above it all; at exactly that size
    // only se, no and dk, in any letter case.
    if (flashsize < VigilnavNordicOnlyFlash)
        return false;
    if (flashsize > VigilnavNordicOnlyFlash)
        return true;
    const QString country = RecordText(r.CountryCode).toLower();
    return country == QLatin1String("se") || country == QLatin1String("no") || country == QLatin1String("dk");
}

// The database build carries the active flag's neighbours into memflags, but never the personal
// mark, so positions from the server are never taken for the user's own.
MemPos DatabaseMemPos(const FileRecord& r)
{
    MemPos m;
    m.lat = r.Latitude;
    m.lon = r.Longitude;
    // File bits 2, 1 and 4 go to device bits 7, 4 and 6 as in MemPosLinks; file bit 3, which
    // MemPosLinks puts in bit 5, is not carried.
    m.memflags = static_cast<uint8_t>((r.Bearing & 0x0F) | ((r.Flags & 0x04) ? 0x80 : 0) | ((r.Flags & 0x02) ? 0x10 : 0)
                                      | ((r.Flags & 0x10) ? 0x40 : 0));
    m.memspeed = static_cast<uint8_t>(r.SpeedLimit & 0xFF);
    return m;
}

} // namespace

int32_t BuildVigilnavImage(const uint8_t* records, uint32_t length, uint32_t flashsize, uint8_t* image, uint32_t capacity)
{
    const uint32_t total = length / sizeof(FileRecord);
    uint32_t at = VigilnavHeaderSize;
    int32_t count = 0;
    for (uint32_t i = 0; i < total; ++i) {
        FileRecord r;
        // Copied out with memcpy since a record may lie at any alignment inside the buffer.
        std::memcpy(&r, records + size_t{i} * sizeof(FileRecord), sizeof r);
        // The flag test comes first, so an inactive record is skipped before its latitude is
        // decoded and cannot throw.
        if (!(r.Flags & 0x01) || Pic32ToFloat(r.Latitude) == NotAPosition || !TakenByUnit(r, flashsize))
            continue;
        // MaxPos is 16 bits, so the count also stops at UINT16_MAX.
        if (at + VigilnavRecordSize > capacity || count == UINT16_MAX)
            return -1;
        const MemPos m = DatabaseMemPos(r);
        std::memcpy(image + at, &m, sizeof m);
        at += VigilnavRecordSize;
        ++count;
    }
    // Written last, once the count is known; the other header values are fixed.
    CFG header{};
    header.MaxPos = static_cast<uint16_t>(count);
    header.DisplayMode = 1;
    header.MemoryType = 5;
    header.TimeBeforeWarning = 17;
    header.LoadedWithVer = 22;
    std::memcpy(image, &header, sizeof header);
    return count;
}

bool VigilnavDatabaseFromArchive(const QByteArray& archive, uint32_t flashsize, DatabaseListStruct& entry, QString& error,
                                 const std::atomic<bool>* cancel)
{
    entry.Filesize = static_cast<uint32_t>(archive.size());
    std::vector<uint8_t> records;
    {
        ZipArchive zip;
        zip.CancelFlag = cancel;
        if (!zip.Open(archive)) {
            error = zip.ErrorString;
            return false;
        }
        if (zip.Count() < 1) {
            error = QStringLiteral("Arkivet är tomt");
            return false;
        }
        try {
            entry.FileDate = ZipFileDateToDateTime(zip.Member(0).DosDateTime);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            return false;
        }
        if (!zip.Extract(0, records)) {
            error = zip.ErrorString;
            return false;
        }
    }
    entry.Description = QStringLiteral("Vigilnav databas daterad ") + QLocale().toString(entry.FileDate, QLocale::ShortFormat);

    // Zero-filled to DatabaseBufferSize and released again on any later failure; Filesize stays
    // set either way.
    entry.buffer.assign(DatabaseBufferSize, 0);
    int32_t count = 0;
    try {
        count = BuildVigilnavImage(records.data(), static_cast<uint32_t>(records.size()), flashsize, entry.buffer.data(),
                                   static_cast<uint32_t>(entry.buffer.size()));
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        entry.ReleaseImage();
        return false;
    }
    if (count < 0) {
        error = QStringLiteral("Databasen får inte plats i enhetens minne");
        entry.ReleaseImage();
        return false;
    }
    // Three positions, for example, end at VigilnavHeaderSize + 30.
    entry.TopAddress = VigilnavHeaderSize + VigilnavRecordSize * static_cast<uint32_t>(count);
    entry.memsize = VigilnavImageMemsize;
    entry.Downloaded = true;
    return true;
}
