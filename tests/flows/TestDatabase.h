#pragma once

#include "PelkorDemoImage.h"
#include "PelkorImageBuilder.h"

#include "records/Pelkor.MapData.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// A small Pelkor database: cameras, speed entries, ISA points with their index, a stolen list and
// the drive log at the top of a 32 Mbit flash. It needs no trimming, so what the device holds
// afterwards can be laid out here independently of the installer.
struct TestDatabase {
    static constexpr uint32_t FlashSize = 528 * 8192;
    static constexpr uint32_t LogStart = FlashSize - 64 * 1024;
    static constexpr uint32_t LogRecords = 64 * 1024 / 19;

    uint32_t cameraCount = 0;
    std::vector<uint8_t> cameras, speed, isa, isaIndex, stolen;
    uint32_t isaCount = 0;

    explicit TestDatabase(uint32_t count, float firstLat = 55.6f)
        : cameraCount(count)
    {
        for (uint32_t i = 0; i < cameraCount; ++i) {
            // Southern Sweden up to Norrland, a little east for every step north.
            const auto c = EncodeCamera(firstLat + 0.02f * float(i), 12.9f + 0.01f * float(i % 300), 70, 0x03);
            cameras.insert(cameras.end(), c.begin(), c.end());
        }
        for (uint8_t main = 4; main < 12; ++main) {
            const auto e = EncodeSpeedEntry(main, 15, 255, 255, 255, 0, 255, 255, 0);
            speed.insert(speed.end(), e.begin(), e.end());
        }
        std::vector<float> latitudes;
        std::vector<uint32_t> offsets;
        for (int i = 0; i < 6; ++i) {
            const float lat = 56.0f + 0.5f * float(i);
            latitudes.push_back(lat);
            offsets.push_back(uint32_t(isa.size()));
            const auto p = EncodeIsaPoint(lat, 13.0f, 1, {{1, false, 2}, {5, true, 4}});
            isa.insert(isa.end(), p.begin(), p.end());
        }
        isaCount = uint32_t(latitudes.size());
        isaIndex = BuildIsaIndex(latitudes, offsets);
        stolen.assign(16, 0x5A);
    }

    // The image laid out as the device holds it once installed: extra bytes (personal positions and
    // reserved slots) at the end of the camera area, everything after moved up by as much.
    std::vector<uint8_t> Image(const std::vector<uint8_t>& behindCameras = {}, uint32_t length = 0) const
    {
        std::vector<uint8_t> cam = cameras;
        cam.insert(cam.end(), behindCameras.begin(), behindCameras.end());
        return PelkorImageBuilder()
            .Area(PelkorArea::Cam, cam, cameraCount)
            .Area(PelkorArea::Speed, speed, uint32_t(speed.size() / 8))
            .Area(PelkorArea::ISA, isa, isaCount)
            .Area(PelkorArea::ISA_Index, isaIndex, 1800)
            .Area(PelkorArea::Stolen, stolen, 2)
            .FixedArea(PelkorArea::Log, LogStart, FlashSize - 1, LogRecords)
            .Build(length);
    }
};

// The line of the control file that offers `file` to the test's Pelkor (firmware 2.1, cameras
// and drive log).
inline QByteArray DbLine(const QString& file, int description)
{
    return QStringLiteral("DB 06020000060201 %1 000102050A %2\r\n").arg(file).arg(description, 2, 16, QLatin1Char('0')).toLatin1();
}

// Personal positions as the device stores them behind its cameras.
struct Personal {
    float lat;
    float lon;
    uint8_t speed;
    uint8_t flags;
};

inline std::vector<uint8_t> Encode(const std::vector<Personal>& positions)
{
    std::vector<uint8_t> out;
    for (const Personal& p : positions) {
        const auto c = EncodeCamera(p.lat, p.lon, p.speed, p.flags);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}
