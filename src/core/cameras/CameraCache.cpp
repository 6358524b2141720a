#include "cameras/CameraCache.h"

#include "database/ZipArchive.h"

#include <cstring>

namespace {

// The camera file of a whole region runs to tens of megabytes; anything far beyond is not one.
constexpr uint32_t MaxCameraFileSize = 256u * 1024u * 1024u;

bool IsEmptySlot(const Pic32& latitude)
{
    const Pic32 marker = FloatToPic32(512.0f);
    return std::memcmp(&latitude, &marker, sizeof marker) == 0;
}

} // namespace

bool CameraCache::LoadArchive(const QByteArray& archive)
{
    db.clear();
    Lat.clear();
    Lon.clear();
    ZipArchive zip;
    if (!zip.Open(archive)) {
        ErrorString = zip.ErrorString;
        return false;
    }
    if (zip.Count() < 1) {
        ErrorString = QStringLiteral("Arkivet är tomt");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!zip.Extract(0, bytes, MaxCameraFileSize)) {
        ErrorString = zip.ErrorString;
        return false;
    }
    LoadRecords(bytes.data(), bytes.size());
    return true;
}

void CameraCache::LoadRecords(const uint8_t* data, std::size_t size)
{
    db.clear();
    Lat.clear();
    Lon.clear();
    const std::size_t count = size / sizeof(FileRecord);
    db.reserve(count);
    Lat.reserve(count);
    Lon.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FileRecord record;
        std::memcpy(&record, data + i * sizeof(FileRecord), sizeof record);
        if (IsEmptySlot(record.Latitude))
            continue;
        float lat = 0;
        float lon = 0;
        try {
            lat = Pic32ToFloat(record.Latitude);
            lon = Pic32ToFloat(record.Longitude);
        } catch (const Pic32Error&) {
            // One damaged record in the vendor's file must not cost the user the whole list.
            continue;
        }
        db.push_back(record);
        Lat.push_back(lat);
        Lon.push_back(lon);
    }
}
