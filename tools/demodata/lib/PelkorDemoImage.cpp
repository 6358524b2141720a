/*
 * Builds a demo Pelkor database image from a PelkorDemoSpec. Private generators turn a seeded
 * DemoPlaceSampler and its shared std::mt19937 into flat record bytes for each area. The public
 * encoders fix each record's byte layout, and BuildIsaIndex indexes the latitude-sorted ISA
 * points. SpecFilling scales the counts to a target image length. GeneratePelkorImage draws
 * everything from that one stream in a fixed order and hands the blocks to PelkorImageBuilder,
 * placing the drive log at the top of the flash. Reordering any draw changes every later record
 * for the same seed.
 */
#include "PelkorDemoImage.h"

#include "DemoPlaces.h"
#include "PelkorImageBuilder.h"
#include "records/Pelkor.MapData.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

constexpr uint8_t NoCode = 255;
constexpr uint8_t NoSpeedCode = 15;
constexpr uint8_t CameraSpeeds[] = {30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
constexpr int CameraSpeedWeights[] = {6, 10, 22, 10, 18, 14, 6, 5, 5, 4};
// One 6-byte index record per 0.1° latitude band, from -90.0 to 89.9.
constexpr uint32_t IsaIndexRecords = 1800;
// The pair count is 1 to 3 (mean 2) with probability 4/5, and otherwise 1 to 6 (mean 3.5). That
// averages 2.3 pairs, and each pair adds 2 bytes.
constexpr uint32_t AverageIsaRecordSize = 15; // 10 bytes and 2.3 pairs on average

struct Isa {
    DemoPoint At;
    std::vector<uint8_t> Bytes;
};

std::vector<uint8_t> Noise(std::mt19937& random, uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    // Keeps the top byte of each 32-bit draw.
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<uint8_t>(random() >> 24); });
    return bytes;
}

// Sounds as a slow sine with noise, so they do not compress to nothing.
std::vector<uint8_t> SoundData(std::mt19937& random, uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(128 + 90 * std::sin(i * 0.07) + static_cast<int>(random() % 16) - 8);
    return bytes;
}

std::vector<uint8_t> Cameras(DemoPlaceSampler& places, uint32_t count)
{
    std::mt19937& random = places.Random();
    // The weights sum to 100, so each is a percentage; for example, 50 km/h is drawn 22% of the
    // time.
    std::discrete_distribution<size_t> speed(std::begin(CameraSpeedWeights), std::end(CameraSpeedWeights));
    std::vector<uint8_t> out;
    out.reserve(size_t{count} * 10);
    for (uint32_t i = 0; i < count; ++i) {
        const DemoPoint p = places.Any();
        // Each record is 10 bytes: two floats, a speed and flags. The flags start as one of the
        // eight bearing sectors, picked uniformly.
        uint8_t flags = ValidBearings[random() % 8];
        if (random() % 10 == 0)
            flags |= 0x10; // section control
        if (random() % 25 == 0)
            flags |= 0x40;
        const auto camera = EncodeCamera(p.Lat, p.Lon, CameraSpeeds[speed(random)], flags);
        out.insert(out.end(), camera.begin(), camera.end());
    }
    return out;
}

// Most roads have one limit; some have a second one by time of day, weekday or season.
std::vector<uint8_t> SpeedEntries(std::mt19937& random, const PelkorDemoSpec& spec)
{
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < spec.SpeedEntries; ++i) {
        const uint8_t main = static_cast<uint8_t>(4 + random() % 10); // 30 .. 120 km/h
        std::vector<uint8_t> entry;
        switch (random() % 4) {
        case 0: { // school zone on weekdays: 30 in the daytime
            // The alternative code is 4, or 6 when the main code is already 4, so the two limits
            // always differ.
            entry = EncodeSpeedEntry(main, 4 == main ? 6 : 4, NoCode, static_cast<uint8_t>(random() % spec.TimeCodes),
                                     NoCode, 0x1F, NoCode, NoCode, 0);
            break;
        }
        case 1: { // winter limit
            // One step from main: down when main is above 5, otherwise up. For example, main 4
            // gives 5 and main 9 gives 8.
            const uint8_t alt = main > 5 ? main - 1 : main + 1;
            entry = EncodeSpeedEntry(main, alt, static_cast<uint8_t>(random() % spec.DateCodes), NoCode, NoCode, 0x7F,
                                     static_cast<uint8_t>(random() % spec.DateCodes),
                                     static_cast<uint8_t>(random() % spec.TimeCodes), 0x60);
            break;
        }
        // Cases 2 and 3 land here, so about half the entries carry a single limit, with
        // NoSpeedCode in the alternative nibble.
        default:
            entry = EncodeSpeedEntry(main, NoSpeedCode, NoCode, NoCode, NoCode, 0, NoCode, NoCode, 0);
        }
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

// Time codes: from hour:minute to hour:minute. Date codes: from month/day to month/day.
std::vector<uint8_t> Codes(std::mt19937& random, uint32_t count, bool dates)
{
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < count; ++i) {
        if (dates) {
            const uint8_t from = static_cast<uint8_t>(1 + random() % 12);
            // The end month is the start month plus four, wrapping: from 10 gives 1 + 13 % 12 = 2.
            // Days stay within 1..28, so every month has them. Each code is 4 bytes.
            out.insert(out.end(), {from, static_cast<uint8_t>(1 + random() % 28), static_cast<uint8_t>(1 + (from + 3) % 12),
                                   static_cast<uint8_t>(1 + random() % 28)});
        } else {
            const uint8_t from = static_cast<uint8_t>(6 + random() % 4);
            // Starts run from 06:00 to 09:45 in quarter hours, and ends fall 8 to 10 hours later
            // on the hour; for example, 07:30 to 16:00.
            out.insert(out.end(), {from, static_cast<uint8_t>((random() % 4) * 15), static_cast<uint8_t>(from + 8 + random() % 3), 0});
        }
    }
    return out;
}

std::vector<Isa> IsaPoints(DemoPlaceSampler& places, const PelkorDemoSpec& spec)
{
    std::mt19937& random = places.Random();
    std::vector<Isa> points(spec.IsaPoints);
    for (Isa& p : points) {
        p.At = places.OnRoad();
        // Each random() call is a fresh draw, so the 1-in-5 test and the count use separate
        // values.
        const uint32_t n = 1 + (random() % 5 == 0 ? random() % 6 : random() % 3);
        std::vector<IsaPair> pairs;
        uint8_t key = static_cast<uint8_t>(random() % 16);
        for (uint32_t k = 0; k < n; ++k) {
            // The speed index stays below both SpeedEntries and 256, so it fits a byte and names
            // an existing entry.
            pairs.push_back({key, random() % 3 == 0, static_cast<uint8_t>(random() % std::min<uint32_t>(spec.SpeedEntries, 256))});
            // Keys rise strictly by 1 to 100/n. The worst case, n = 6, reaches 15 + 5 × 16 = 95,
            // so keys stay within the 7 bits EncodeIsaPoint keeps.
            key = static_cast<uint8_t>(key + 1 + random() % (100 / n));
        }
        p.Bytes = EncodeIsaPoint(p.At.Lat, p.At.Lon, static_cast<uint8_t>(random() % 5), pairs, static_cast<uint8_t>(random()));
    }
    // BuildIsaIndex walks latitudes upward, so the points must be sorted. The stable sort keeps
    // ties in draw order, which keeps the output fixed per seed.
    std::stable_sort(points.begin(), points.end(), [](const Isa& a, const Isa& b) { return a.At.Lat < b.At.Lat; });
    return points;
}

// Toll stations ring the city centres of Stockholm, Gothenburg, Oslo, Bergen and Trondheim; the two
// sensing points of a station lie 40 to 200 m apart along the road.
std::vector<uint8_t> TollStations(std::mt19937& random, uint32_t count)
{
    static const DemoPoint centres[] = {{59.332f, 18.064f, "se"}, {57.707f, 11.967f, "se"}, {59.913f, 10.752f, "no"},
                                        {60.392f, 5.324f, "no"},  {63.430f, 10.395f, "no"}};
    std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.14159265358979);
    std::uniform_real_distribution<double> radius(1500.0, 4000.0);
    std::uniform_real_distribution<double> apart(40.0, 200.0);
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < count; ++i) {
        // Station i rings centre i % 5, so the stations cycle through the five centres.
        const DemoPoint& c = centres[i % std::size(centres)];
        const double a = angle(random), r = radius(random), d = apart(random);
        // The first point lies r metres from the centre at bearing a.
        const DemoPoint first = Offset(c, r * std::cos(a), r * std::sin(a));
        // The second point lies d metres along (sin a, -cos a), perpendicular to the radius. For a
        // = 0, the first point is r m north of the centre and the second is d m west of the first.
        const DemoPoint second = Offset(first, d * std::sin(a), -d * std::cos(a));
        const auto station = EncodeTollStation(first.Lat, first.Lon, second.Lat, second.Lon);
        out.insert(out.end(), station.begin(), station.end());
    }
    return out;
}

std::vector<uint8_t> Zones(DemoPlaceSampler& places, uint32_t count)
{
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < count; ++i) {
        const DemoPoint p = places.Any();
        const auto zone = EncodeZone(p.Lat, p.Lon);
        out.insert(out.end(), zone.begin(), zone.end());
    }
    return out;
}

} // namespace

std::vector<uint8_t> EncodeCamera(float lat, float lon, uint8_t speed, uint8_t flags)
{
    std::vector<uint8_t> out;
    PutFloat(out, lat);
    PutFloat(out, lon);
    out.push_back(speed);
    out.push_back(flags);
    return out;
}

std::vector<uint8_t> EncodeSpeedEntry(uint8_t mainCode, uint8_t altCode, uint8_t datum1, uint8_t tid1, uint8_t tid2,
                                      uint8_t dagar1, uint8_t datum2, uint8_t tid21, uint8_t dagar2)
{
    // The first byte packs the main code in the low nibble and the alternative in the high nibble.
    // The other seven bytes follow as given, making 8 bytes per entry, which matches SpeedEntries
    // * 8 in SpecFilling.
    return {static_cast<uint8_t>((mainCode & 0x0F) | (altCode << 4)), datum1, tid1, tid2, dagar1, datum2, tid21, dagar2};
}

std::vector<uint8_t> EncodeTollStation(float lat1, float lon1, float lat2, float lon2)
{
    std::vector<uint8_t> out;
    for (float v : {lat1, lon1, lat2, lon2})
        PutFloat(out, v);
    return out;
}

std::vector<uint8_t> EncodeZone(float lat, float lon)
{
    std::vector<uint8_t> out;
    PutFloat(out, lat);
    PutFloat(out, lon);
    return out;
}

std::vector<uint8_t> EncodeIsaPoint(float lat, float lon, uint8_t kind, const std::vector<IsaPair>& pairs, uint8_t spare)
{
    std::vector<uint8_t> out;
    PutFloat(out, lat);
    PutFloat(out, lon);
    // The pair count goes in the low 5 bits and kind in the top 3. Each pair is a key with the
    // flag in bit 7, then a speed entry number, so a record is 10 + 2 × pairs bytes.
    out.push_back(static_cast<uint8_t>((pairs.size() & 0x1F) | (kind << 5)));
    out.push_back(spare);
    for (const IsaPair& p : pairs) {
        out.push_back(static_cast<uint8_t>((p.Key & 0x7F) | (p.Flag ? 0x80 : 0)));
        out.push_back(p.Speed);
    }
    return out;
}

std::vector<uint8_t> BuildIsaIndex(const std::vector<float>& latitudes, const std::vector<uint32_t>& offsets)
{
    std::vector<uint8_t> out;
    out.reserve(IsaIndexRecords * 6);
    size_t r = 0;
    for (uint32_t p = 0; p < IsaIndexRecords; ++p) {
        // For example, p 0 gives -90.0, p 900 gives 0.0 and p 1799 gives 89.9.
        const double band = (static_cast<double>(p) - 900.0) / 10.0;
        // Bands rise with p, so r only moves forward and ends at the first point whose latitude is
        // at least the band.
        while (r < latitudes.size() && latitudes[r] < band)
            ++r;
        // Bands outside the points' latitude span get index 0 and offset 0. With latitudes {55.5,
        // 57.0, 60.0}, p 1455 (55.5) gives r 0, p 1456 (55.6) gives r 1 with that point's offset,
        // and p 1600 (70.0) gives zeros.
        const bool inRange = !latitudes.empty() && band >= latitudes.front() && band <= latitudes.back() && r < latitudes.size();
        Put24(out, inRange ? static_cast<uint32_t>(r) : 0);
        Put24(out, inRange ? offsets[r] : 0);
    }
    return out;
}

std::vector<uint8_t> DemoRequiredAreas()
{
    using namespace PelkorArea;
    // Stolen, although GeneratePelkorImage writes it, is also absent from this list.
    return {Cam, Log, ISA, Speed, TC, DC, BilTull, ISA_Index, Inhibit, Allow};
}

PelkorDemoSpec SpecFilling(uint32_t imageLength, uint32_t seed)
{
    PelkorDemoSpec spec;
    spec.Seed = seed;
    spec.ImageLength = imageLength;
    // The flash is at least the default 16 MiB and grows to fit a longer image.
    spec.FlashSize = std::max(spec.FlashSize, imageLength);
    spec.Cameras = imageLength / 80;
    // For a 16 MiB image there are 209715 cameras, and fixed adds up to 4010670, including a 64
    // KiB reserve beyond the listed areas.
    const uint32_t fixed = PelkorImageBuilder::FirstAreaAddress + spec.FirmwareBytes + spec.SoundBytes + spec.LogBytes
                           + spec.Cameras * 10 + IsaIndexRecords * 6 + spec.SpeedEntries * 8 + 64 * 1024;
    if (imageLength < fixed + AverageIsaRecordSize * 1000)
        throw std::invalid_argument("image too small for the demo areas");
    // Continuing that example, (16777216 - 4010670) / 15 gives 851103 ISA points.
    spec.IsaPoints = (imageLength - fixed) / AverageIsaRecordSize;
    return spec;
}

std::vector<uint8_t> GeneratePelkorImage(const PelkorDemoSpec& spec)
{
    using namespace PelkorArea;
    DemoPlaceSampler places(spec.Seed);
    std::mt19937& random = places.Random();

    // The ISA points are drawn first from the stream. They are flattened into one block with
    // offsets from the area start, and their latitudes feed the index.
    std::vector<Isa> isa = IsaPoints(places, spec);
    std::vector<uint8_t> isaBytes;
    std::vector<float> isaLat;
    std::vector<uint32_t> isaOffsets;
    for (const Isa& p : isa) {
        isaLat.push_back(p.At.Lat);
        isaOffsets.push_back(static_cast<uint32_t>(isaBytes.size()));
        isaBytes.insert(isaBytes.end(), p.Bytes.begin(), p.Bytes.end());
    }
    isa.clear();

    PelkorImageBuilder builder;
    // Since C++17, each call in this chain, arguments included, is evaluated before the next, so
    // the generators draw in the listed order. This makes 12 areas plus the log, 13 map entries in
    // all.
    builder.Area(Firmware, Noise(random, spec.FirmwareBytes), 1)
        .Area(Cam, Cameras(places, spec.Cameras), spec.Cameras, spec.CameraSpareSlots * 10)
        .Area(Speed, SpeedEntries(random, spec), spec.SpeedEntries)
        .Area(TC, Codes(random, spec.TimeCodes, false), spec.TimeCodes)
        .Area(DC, Codes(random, spec.DateCodes, true), spec.DateCodes)
        .Area(ISA, std::move(isaBytes), spec.IsaPoints)
        .Area(ISA_Index, BuildIsaIndex(isaLat, isaOffsets), IsaIndexRecords)
        .Area(Sound, SoundData(random, spec.SoundBytes), 12)
        .Area(BilTull, TollStations(random, spec.TollStations), spec.TollStations)
        .Area(Inhibit, Zones(places, spec.InhibitZones), spec.InhibitZones)
        .Area(Allow, Zones(places, spec.AllowZones), spec.AllowZones)
        .Area(Stolen, Noise(random, spec.StolenRecords * 8), spec.StolenRecords);
    // With the defaults, 16 MiB - 1 MiB puts the log at 15728640.
    const uint32_t logStart = spec.FlashSize - spec.LogBytes;
    if (builder.End() > logStart || (spec.ImageLength && spec.ImageLength > spec.FlashSize))
        throw std::invalid_argument("the demo areas do not fit below the drive log");
    // The log area holds the newer 22-byte records.
    builder.FixedArea(Log, logStart, spec.FlashSize - 1, spec.LogBytes / 22);
    // With ImageLength 0 the file ends at builder.End(), below logStart, so the log exists only as
    // a map entry.
    return builder.Build(spec.ImageLength);
}
