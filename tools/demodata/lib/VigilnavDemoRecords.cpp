/*
 * Builds the Vigilnav demo database as one byte buffer of FileRecord structures. Each record gets
 * a sampled place and a random class, bearing, speed limit and flags, all drawn from the place
 * sampler's seeded generator. The active and withdrawn records are generated together and
 * shuffled. The NotPositions records with latitude 512 are written ahead of them.
 */
#include "VigilnavDemoRecords.h"

#include "DemoPlaces.h"
#include "records/PositionRecords.h"
#include "database/RecordConversions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t Limits[] = {30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// Zeroes the whole struct first, so padding and unset text fields come out as zero bytes. The
// random draws run in a fixed order (subclass, bearing, limit, two flag draws); reordering them
// shifts every later record for the same seed.
FileRecord Record(const DemoPoint& p, std::mt19937& random, const QDateTime& modified)
{
    FileRecord r;
    std::memset(&r, 0, sizeof r);
    r.Latitude = FloatToPic32(p.Lat);
    r.Longitude = FloatToPic32(p.Lon);
    r.Modified = DateTimeToTimeStamp(modified);
    r.PosClass = 1;
    // Subclass is 1, 2 or 3.
    r.PosSubClass = static_cast<uint8_t>(1 + random() % 3);
    r.Bearing = ValidBearings[random() % 8];
    r.SpeedLimit = Limits[random() % 10];
    const QString country = QString::fromLatin1(p.Country);
    SetRecordText(r.ShortName, ShortNameFor(country));
    SetRecordText(r.Description, QStringLiteral("Fast hastighetskamera, %1 km/h").arg(r.SpeedLimit));
    SetRecordText(r.CountryCode, country);
    r.PosSource = 1;
    r.ReliablePos = 200;
    r.ValidStart = r.Modified;
    // Each record stays valid for 120 months from the modified stamp.
    r.ValidStop = DateTimeToTimeStamp(modified.addMonths(120));
    r.Flags = 0x01;
    // About one record in eight gets 0x02 and about one in twelve gets 0x10, drawn independently.
    if (random() % 8 == 0)
        r.Flags |= 0x02;
    if (random() % 12 == 0)
        r.Flags |= 0x10;
    return r;
}

void Append(QByteArray& out, const FileRecord& r)
{
    // Appends the struct's bytes exactly as laid out in memory, padding included.
    out.append(reinterpret_cast<const char*>(&r), sizeof r);
}

} // namespace

QByteArray GenerateVigilnavRecords(const VigilnavDemoSpec& spec)
{
    DemoPlaceSampler places(spec.Seed);
    std::mt19937& random = places.Random();
    std::vector<FileRecord> records;
    for (uint32_t i = 0; i < spec.Positions + spec.Inactive; ++i) {
        records.push_back(Record(places.Any(), random, spec.Modified));
        // With the defaults of 3000 positions and 40 inactive, indices 3000 to 3039 lose the
        // active bit.
        if (i >= spec.Positions)
            records.back().Flags &= static_cast<uint8_t>(~0x01);
    }
    // Shuffling spreads the withdrawn records among the active ones.
    std::shuffle(records.begin(), records.end(), random);

    QByteArray out;
    // These records carry a date description such as "Databasversion 20250415" and come before all
    // position records.
    for (uint32_t i = 0; i < spec.NotPositions; ++i) {
        FileRecord r = Record(places.Any(), random, spec.Modified);
        r.Latitude = FloatToPic32(512.0f);
        SetRecordText(r.Description, QStringLiteral("Databasversion %1").arg(spec.Modified.toString(QStringLiteral("yyyyMMdd"))));
        Append(out, r);
    }
    for (const FileRecord& r : records)
        Append(out, r);
    return out;
}
