#pragma once

#include "records/PositionRecords.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class TVigilPelkor;

// The vendor's Vigilnav camera file, held for the nearest-camera list of the personal-position
// dialog. It is fetched once per run; the coordinates are decoded once here so a look-up only
// compares numbers.
class CameraCache {
public:
    // Replaces the contents with the records of the archive's first member. False, with the cache
    // empty and the reason in ErrorString, when the data is not a readable zip archive or has no
    // member.
    bool LoadArchive(const QByteArray& archive);
    // Replaces the contents with consecutive 330-byte records (a trailing partial record is
    // ignored). Records at latitude 512.0, which the vendor's file uses for slots without a
    // position, and records whose coordinates are not numbers are left out.
    void LoadRecords(const uint8_t* data, std::size_t size);

    bool Empty() const { return db.empty(); }
    int32_t NumDb() const { return static_cast<int32_t>(db.size()); }

    std::vector<FileRecord> db;
    // The decoded Latitude and Longitude of each record of db.
    std::vector<float> Lat;
    std::vector<float> Lon;
    QString ErrorString;
};

// Fills an empty cache from "quibbel/Vigilnav.OUT.zip" on the device object's web server, with the
// second-family folder credentials answered on request. False when there is no web client or the
// download or the archive fails; the cache then stays empty so that the next call tries again.
bool DownloadCameraCache(TVigilPelkor& device, CameraCache& cache);
