#pragma once

#include <cstdint>
#include <vector>

// What a generated Pelkor database image holds. The defaults give a realistic Nordic database of a
// few megabytes; SpecFilling sizes one to a given image length.
struct PelkorDemoSpec {
    uint32_t Seed = 2025;
    uint32_t FlashSize = 16u * 1024u * 1024u;
    uint32_t Cameras = 6000;
    uint32_t CameraSpareSlots = 0;
    uint32_t SpeedEntries = 240;
    uint32_t TimeCodes = 24;
    uint32_t DateCodes = 12;
    uint32_t IsaPoints = 40000;
    uint32_t TollStations = 60;
    uint32_t InhibitZones = 40;
    uint32_t AllowZones = 25;
    uint32_t StolenRecords = 16;
    uint32_t FirmwareBytes = 256u * 1024u;
    uint32_t SoundBytes = 512u * 1024u;
    uint32_t LogBytes = 1024u * 1024u; // the drive log at the top of the flash
    // Length of the image file; 0 ends it after the last area below the log.
    uint32_t ImageLength = 0;
};

// A PelkorDemoSpec whose areas fill an image of imageLength bytes (log at the top included).
PelkorDemoSpec SpecFilling(uint32_t imageLength, uint32_t seed = 2025);

// The area types a device running this database needs (firmware and sounds are not among them).
std::vector<uint8_t> DemoRequiredAreas();

// Generates the image: map, then firmware, cameras, speed data with time and date codes, ISA
// points and their index, toll stations, sounds, inhibit and allow zones, the stolen list, and
// the drive log at the top of the flash.
std::vector<uint8_t> GeneratePelkorImage(const PelkorDemoSpec& spec);

// Record encoders, shared with the tests that build images by hand.
std::vector<uint8_t> EncodeCamera(float lat, float lon, uint8_t speed, uint8_t flags);
std::vector<uint8_t> EncodeSpeedEntry(uint8_t mainCode, uint8_t altCode, uint8_t datum1, uint8_t tid1, uint8_t tid2,
                                      uint8_t dagar1, uint8_t datum2, uint8_t tid21, uint8_t dagar2);
std::vector<uint8_t> EncodeTollStation(float lat1, float lon1, float lat2, float lon2);
std::vector<uint8_t> EncodeZone(float lat, float lon);
struct IsaPair {
    uint8_t Key;   // 0..127
    bool Flag;
    uint8_t Speed; // speed entry number
};
std::vector<uint8_t> EncodeIsaPoint(float lat, float lon, uint8_t kind, const std::vector<IsaPair>& pairs, uint8_t spare = 0);
// The index of ISA points at the given latitudes (ascending) and byte offsets: 1800 records.
std::vector<uint8_t> BuildIsaIndex(const std::vector<float>& latitudes, const std::vector<uint32_t>& offsets);
