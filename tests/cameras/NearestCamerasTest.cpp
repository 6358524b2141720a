/*
 * Tests the nearest-camera list and its helpers. The tests cover CameraCache loading from raw
 * records and from zip archives, FindNearest's 2500 m limit and 50-entry cap, and KeepNearest's
 * order against a plain exchange sort. They also cover the distance and camera line texts, how
 * personal edits store a description, the direction table and the map page address. Records are
 * built with KameraPosToFileRecord and loaded into caches from their raw bytes.
 */
#include "QtPrinters.h"
#include "ZipWriter.h"

#include "cameras/CameraCache.h"
#include "cameras/MapPage.h"
#include "cameras/NearestCameras.h"
#include "cameras/PersonalCamEdit.h"
#include "common/Geodesy.h"
#include "database/RecordConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr float BaseLat = 57.0f;
constexpr float BaseLon = 12.0f;

// The speed is narrowed to uint8_t when the record is built.
FileRecord Camera(float lat, float lon, uint8_t bearing = 3, uint16_t speed = 50)
{
    FileRecord record = KameraPosToFileRecord(KameraPos{lat, lon, static_cast<uint8_t>(speed), bearing});
    return record;
}

QByteArray Bytes(const std::vector<FileRecord>& records)
{
    return QByteArray(reinterpret_cast<const char*>(records.data()), qsizetype(records.size() * sizeof(FileRecord)));
}

CameraCache CacheOf(const std::vector<FileRecord>& records)
{
    CameraCache cache;
    const QByteArray bytes = Bytes(records);
    cache.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    return cache;
}

// The largest latitude north of the base whose distance from it is at most `metres`.
float FarthestLatWithin(float metres)
{
    float lat = BaseLat;
    // Steps halve from 0.01 degrees down to about 1e-5, each one advancing while the distance
    // stays within the limit.
    for (float step = 0.01f; step > 1e-5f; step /= 2)
        while (CalcDistance(BaseLat, BaseLon, lat + step, BaseLon) <= metres)
            lat += step;
    // Single float steps finish the search, so the result is the last representable latitude still
    // within range.
    while (CalcDistance(BaseLat, BaseLon, std::nextafter(lat, 90.0f), BaseLon) <= metres)
        lat = std::nextafter(lat, 90.0f);
    return lat;
}

// Each place compared with every later one, exchanged when the earlier lies farther.
void ExchangeSort(std::vector<NearestCamera>& found)
{
    // Not stable: swaps can carry entries of equal distance past each other, so the tie order
    // belongs to this procedure, and KeepNearest must reproduce it exactly.
    for (std::size_t i = 0; i < found.size(); ++i)
        for (std::size_t k = i + 1; k < found.size(); ++k)
            if (found[i].dist > found[k].dist)
                std::swap(found[i], found[k]);
}

} // namespace

TEST(NearestCameras, ListsUpTo2500MetresAndNotAFractionBeyond)
{
    // inside is the last float latitude within 2500 m, and outside the last within 2500.1 m; one
    // step past outside lies beyond 2500.1 m, as the asserts check.
    const float inside = FarthestLatWithin(2500.0f);
    const float outside = FarthestLatWithin(2500.1f);
    ASSERT_GT(CalcDistance(BaseLat, BaseLon, inside, BaseLon), 2499.9f);
    ASSERT_GT(CalcDistance(BaseLat, BaseLon, std::nextafter(outside, 90.0f), BaseLon), 2500.1f);

    // Index 0 lies just past the limit, index 1 at it, and index 2 about 111 m north; the expected
    // result is 2 then 1, with 0 left out.
    const CameraCache cache = CacheOf({Camera(std::nextafter(outside, 90.0f), BaseLon), Camera(inside, BaseLon),
                                       Camera(BaseLat + 0.001f, BaseLon)});
    const std::vector<NearestCamera> near = FindNearest(cache, BaseLat, BaseLon);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].index, 2);
    EXPECT_EQ(near[1].index, 1);
    EXPECT_EQ(near[1].lat, inside);
    EXPECT_EQ(near[1].lon, BaseLon);
}

TEST(NearestCameras, KeepsTheFiftyNearestInTheExchangeOrderTiesIncluded)
{
    std::mt19937 random(7);
    // Counts around the cap of 50, plus empty and large inputs.
    for (const std::size_t count : {0u, 1u, 2u, 49u, 50u, 51u, 120u, 400u}) {
        // Few distinct distances, so almost every entry ties with others.
        std::uniform_int_distribution<int> distance(0, 12);
        std::vector<NearestCamera> found;
        for (std::size_t i = 0; i < count; ++i)
            found.push_back({static_cast<int32_t>(i), 100.0f * float(distance(random)), 0, 0});
        std::vector<NearestCamera> expected = found;
        ExchangeSort(expected);
        expected.resize(std::min(count, MaxNearest));

        KeepNearest(found, MaxNearest);
        ASSERT_EQ(found.size(), expected.size()) << count;
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i].index, expected[i].index) << count << " entries, place " << i;
    }
}

TEST(NearestCameras, MoreThanFiftyWithinReachKeepsTheNearest)
{
    std::vector<FileRecord> records;
    for (int i = 0; i < 80; ++i)
        records.push_back(Camera(BaseLat + 0.0002f * float(80 - i), BaseLon));
    const std::vector<NearestCamera> near = FindNearest(CacheOf(records), BaseLat, BaseLon);
    ASSERT_EQ(near.size(), MaxNearest);
    EXPECT_EQ(near.front().index, 79);
    EXPECT_EQ(near.back().index, 30);
}

TEST(CameraCache, LeavesOutEmptySlotsDamagedCoordinatesAndAPartialRecord)
{
    FileRecord empty = Camera(BaseLat, BaseLon);
    // A latitude of 512 marks an empty slot; the longitude bytes below must be rejected as
    // damaged.
    empty.Latitude = FloatToPic32(512.0f);
    FileRecord damaged = Camera(BaseLat, BaseLon);
    damaged.Longitude = Pic32{255, 0, 0, 0};
    QByteArray bytes = Bytes({Camera(BaseLat, BaseLon), empty, damaged, Camera(BaseLat + 0.01f, BaseLon)});
    // The 200 bytes of a fifth record are too few for a whole record, so only two of the five
    // records remain.
    bytes += Bytes({Camera(BaseLat, BaseLon)}).left(200);

    CameraCache cache;
    cache.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    ASSERT_EQ(cache.NumDb(), 2);
    // The record 0.01 degrees north is stored at index 1, so the kept records are renumbered
    // without gaps.
    EXPECT_EQ(cache.Lat[1], BaseLat + 0.01f);
    for (const NearestCamera& camera : FindNearest(cache, BaseLat, BaseLon))
        EXPECT_NE(cache.Lat[std::size_t(camera.index)], 512.0f);
}

TEST(CameraCache, ReadsTheArchivesFirstMemberAndRefusesWhatIsNoArchive)
{
    const QByteArray records = Bytes({Camera(BaseLat, BaseLon), Camera(BaseLat + 0.01f, BaseLon)});
    CameraCache cache;
    // Only the first member is read, so the second, empty one adds nothing.
    ASSERT_TRUE(cache.LoadArchive(BuildZip({{QStringLiteral("Vigilnav.OUT"), records}, {QStringLiteral("x"), {}}})));
    EXPECT_EQ(cache.NumDb(), 2);

    const struct {
        const char* what;
        QByteArray data;
    } bad[] = {
        {"nothing", {}},
        {"not a zip", QByteArray("PK\x03\x04 but nothing after it")},
        {"no member", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')},
        {"cut short", BuildZip({{QStringLiteral("Vigilnav.OUT"), records}}).left(60)},
    };
    // Every failure must leave the cache empty and set ErrorString, even after the earlier
    // successful load.
    for (const auto& [what, data] : bad) {
        EXPECT_FALSE(cache.LoadArchive(data)) << what;
        EXPECT_TRUE(cache.Empty()) << what;
        EXPECT_FALSE(cache.ErrorString.isEmpty()) << what;
    }
}

TEST(NearestCameras, LineShowsKindNameDirectionSpeedAndDistanceInTheLocale)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // Below 999.5 m the text is whole metres, with halves going to the even metre (12.5 gives 12,
    // 13.5 gives 14); 999.6 gives "1000m", and from 1000 m on it is kilometres with one decimal
    // and the locale's separator.
    const struct {
        float metres;
        QLocale locale;
        const char* text;
    } distances[] = {
        {0.0f, swedish, "0m"},         {12.5f, swedish, "12m"},   {13.5f, swedish, "14m"},
        {999.4f, swedish, "999m"},     {999.6f, swedish, "1000m"}, {1000.0f, swedish, "1,0km"},
        {2500.0f, swedish, "2,5km"},   {1000.0f, QLocale::c(), "1.0km"},
    };
    for (const auto& [metres, locale, text] : distances)
        EXPECT_EQ(NearestDistanceText(metres, locale), QString::fromUtf8(text)) << metres;

    FileRecord record = Camera(BaseLat, BaseLon, 12, 70);
    SetRecordText(record.ShortName, QStringLiteral("Fartkamera"));
    SetRecordText(record.Description, QStringLiteral("Väg 40 Borås"));
    EXPECT_EQ(NearestLine(record, 1000.0f, swedish), QStringLiteral("Fartkamera Väg 40 Borås [SouthWest] 70 1,0km"));
    // Clearing bit 0 adds the [Inactive] prefix, and bearing 5 is not in the direction table, so
    // it shows as [Bad].
    record.Flags &= ~0x01;
    record.Bearing = 5;
    EXPECT_EQ(NearestLine(record, 999.6f, swedish), QStringLiteral("[Inactive] Fartkamera Väg 40 Borås [Bad] 70 1000m"));
}

TEST(PersonalCamEdit, DescriptionIsTrimmedCutTo255AndEndedByAZeroByte)
{
    FileRecord record{};
    std::memset(record.Description, 'z', sizeof record.Description);
    // 300 characters are cut to 255, with a zero byte right after them.
    StoreDescription(record, QString(300, QLatin1Char('x')));
    EXPECT_EQ(strnlen(record.Description, sizeof record.Description), 255u);
    EXPECT_EQ(record.Description[254], 'x');
    EXPECT_EQ(record.Description[255], '\0');

    std::memset(record.Description, 'z', sizeof record.Description);
    // Surrounding spaces and the newline are trimmed, ö is stored as the single byte 0xF6, and the
    // bytes after the ending zero keep their old 'z'.
    StoreDescription(record, QStringLiteral("  Blixt vid rondellen ö \n"));
    EXPECT_EQ(QByteArray(record.Description, 23), QByteArray("Blixt vid rondellen \xF6\0zz", 23));
}

TEST(PersonalCamEdit, DirectionListAndBearingBitsCorrespond)
{
    // The high four bits are ignored, so each table entry still finds its own index with 0xF0
    // added.
    for (std::size_t i = 0; i < DirectionBearingBits.size(); ++i)
        EXPECT_EQ(DirectionIndexOf(DirectionBearingBits[i] | 0xF0), int(i));
    for (const uint8_t invalid : {0, 5, 7, 10, 11, 13, 14, 15})
        EXPECT_EQ(DirectionIndexOf(invalid), -1) << int(invalid);
}

TEST(MapPage, AddressUsesAFullStopWhateverTheLocale)
{
    const QLocale before;
    // A Swedish default locale would write a decimal comma; the address must keep full stops, and
    // the longitude is padded to five decimals, so -11.5798 becomes -11.57980.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(MapPageUrl(QStringLiteral("https://server/"), 57.41932f, -11.5798f, 315),
              QStringLiteral("https://server/map.htm?lat=57.41932&lng=-11.57980&h=315"));
    QLocale::setDefault(before);
}
