/*
 * Runs CheckPelkorImageAreas over Pelkor flash images and compares the error text it leaves. Most
 * cases copy a valid SmallImage, change bytes inside one mapped area or one map count, parse the
 * map again, and expect either no error or a message that starts with a given text. The remaining
 * tests build images with PelkorImageBuilder. They probe the room for personal positions, the
 * toll-station distance limits, images without ISA points, and records mapped past the image's
 * end.
 */
#include "database/FlashImageCheck.h"

#include "ImageFixtures.h"
#include "QtPrinters.h"
#include "common/Geodesy.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>

using namespace fixtures;

namespace {

// Parses the map afresh, so rows that rewrite the map are seen. It asserts that the result is true
// exactly when no message was set, and returns the text so tests can compare messages directly.
QString Check(const std::vector<uint8_t>& image, uint32_t personal = 0)
{
    const PelkorFlashMapState state = MapOf(image);
    QString error;
    const bool ok = CheckPelkorImageAreas(image.data(), static_cast<uint32_t>(image.size()), state, personal, error);
    EXPECT_EQ(ok, error.isEmpty()) << error.toStdString();
    return error;
}

// A latitude as the messages write it: five decimals with the user's decimal mark.
QString Lat5(double lat)
{
    // The default QLocale supplies the decimal mark, so 59.86 reads "59,86000" under a locale with
    // a decimal comma.
    return QLocale().toString(lat, 'f', 5);
}

using Mutation = std::function<void(std::vector<uint8_t>&, const PelkorFlashRecordStruct&)>;

struct Case {
    const char* name;
    Mutation mutate;
    QString message; // empty: passes
};

// Overwrites the Speed area's first record from the area's first byte; nothing checks that the
// entry fits.
void SetSpeedEntry(std::vector<uint8_t>& image, const PelkorFlashRecordStruct& r, std::vector<uint8_t> entry)
{
    std::copy(entry.begin(), entry.end(), At(image, r.Speed, 0));
}

// ISA points are 14 bytes, so the second starts at byte 14. Within a point, bytes 10 and 12 are
// the keys of its two pairs and byte 13 is the second pair's speed entry, which stays 1 unless
// given.
void SetIsaPairs(std::vector<uint8_t>& image, const PelkorFlashRecordStruct& r, uint8_t key1, uint8_t key2, uint8_t speed2 = 1)
{
    uint8_t* p = At(image, r.ISA, 14); // second point (each point is 10 + 2 x 2 bytes)
    p[10] = key1;
    p[12] = key2;
    p[13] = speed2;
}

} // namespace

TEST(CheckFlash, SmallImagePasses)
{
    EXPECT_EQ(Check(SmallImage()), QString());
}

// Each row faults one spot of its own fresh SmallImage and is matched by prefix, because ISA
// messages end in an address. The speed rows rely on TC and DC holding two records each: a code of
// 2 passes, 3 gives code 2, and 255 leaves a slot unused.
TEST(CheckFlash, EachFaultWithItsMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Camera records are 10 bytes, so offset 10 is the second camera and offsets 20 and 24 are the
    // third camera's two floats. ISA byte 8 holds the pair count, and (5 << 5) | 2 puts 5 in the
    // bits above a count of two. Keys must rise from pair to pair: equal keys give code 6, and
    // 0x83 passes against 0x04 because its top bit is ignored.
    const Case cases[] = {
        {"speed codes both none", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(15, 15, 255, 255, 255, 0, 255, 255, 0)); }, ""},
        {"speed codes both 60", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(7, 7, 255, 255, 255, 0, 255, 255, 0)); },
         "Fel på hastighetsdatan, kod 1"},
        {"date code at count", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(7, 6, 2, 255, 255, 0, 2, 255, 0)); }, ""},
        {"date code above count", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(7, 6, 3, 255, 255, 0, 255, 255, 0)); },
         "Fel på hastighetsdatan, kod 2"},
        {"second date code above", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(7, 6, 255, 255, 255, 0, 3, 255, 0)); },
         "Fel på hastighetsdatan, kod 2"},
        {"time code at count", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(7, 6, 255, 2, 2, 0, 255, 2, 0)); }, ""},
        {"third time code above", [](auto& im, auto& r) { SetSpeedEntry(im, r, EncodeSpeedEntry(7, 6, 255, 2, 2, 0, 255, 3, 0)); },
         "Fel på hastighetsdatan, kod 2"},
        {"camera NaN", [nan](auto& im, auto& r) { PutFloatAt(At(im, r.Cam, 10), nan); }, "Ogiltiga fartkamera koordinater funna"},
        {"camera near 0,0", [](auto& im, auto& r) { PutFloatAt(At(im, r.Cam, 20), 0.5f), PutFloatAt(At(im, r.Cam, 24), -0.5f); },
         "Ogiltiga fartkamera koordinater funna"},
        {"toll point invalid", [](auto& im, auto& r) { PutFloatAt(At(im, r.BilTull, 12), 181.0f); },
         "Ogiltiga betalstationskoordinater funna"},
        {"inhibit invalid", [](auto& im, auto& r) { PutFloatAt(At(im, r.Inhibit, 0), -91.0f); }, "Ogiltiga inhibitkoordinater funna"},
        {"allow invalid", [nan](auto& im, auto& r) { PutFloatAt(At(im, r.Allow, 4), nan); }, "Ogiltiga allowkoordinater funna"},
        {"isa point invalid", [nan](auto& im, auto& r) { PutFloatAt(At(im, r.ISA, 14 + 4), nan); },
         "Skadad ISA-data, kod 1. Index: 1 adress: 0x"},
        {"isa latitude falls", [](auto& im, auto& r) { PutFloatAt(At(im, r.ISA, 28), 59.0f); },
         "Skadad ISA-data, kod 2. Index: 2 adress: 0x"},
        {"isa 26 pairs", [](auto& im, auto& r) { At(im, r.ISA, 14)[8] = 26; }, "Skadad ISA-data, kod 3. Index: 1 adress: 0x"},
        {"isa no pairs", [](auto& im, auto& r) { At(im, r.ISA, 0)[8] = 0; }, "Skadad ISA-data, kod 3. Index: 0 adress: 0x"},
        {"isa kind 5", [](auto& im, auto& r) { At(im, r.ISA, 0)[8] = (5 << 5) | 2; }, "Skadad ISA-data, kod 3. Index: 0 adress: 0x"},
        {"isa speed entry above count", [](auto& im, auto& r) { SetIsaPairs(im, r, 3, 4, 3); },
         "Skadad ISA-data, kod 4. Index: 1 adress: 0x"},
        {"isa speed entry at count", [](auto& im, auto& r) { SetIsaPairs(im, r, 3, 4, 2); }, ""},
        {"isa keys 3 2", [](auto& im, auto& r) { SetIsaPairs(im, r, 3, 2); }, "Skadad ISA-data, kod 5. Index: 1 adress: 0x"},
        {"isa keys 3 3", [](auto& im, auto& r) { SetIsaPairs(im, r, 3, 3); }, "Skadad ISA-data, kod 6. Index: 1 adress: 0x"},
        {"isa keys ignore flag bit", [](auto& im, auto& r) { SetIsaPairs(im, r, 0x83, 0x04); }, ""},
        {"index 1799 records", [](auto& im, auto&) { SetRecords(im, PelkorArea::ISA_Index, 1799); }, "Ogiltig storlek på ISA index"},
        {"index offset wrong", [](auto& im, auto& r) { At(im, r.ISA_Index, (900 + 595) * 6)[3] = 13; }, "Offsetfel i ISA index"},
        {"index record beyond points", [](auto& im, auto& r) { At(im, r.ISA_Index, (900 + 595) * 6)[0] = 3; }, "Offsetfel i ISA index"},
        {"index points too far south", [](auto& im, auto& r) {
             uint8_t* p = At(im, r.ISA_Index, (900 + 620) * 6); // band 62.0 pointing at 59.86
             // Index entries are 6 bytes, and entry 900 + n serves band n tenths of a degree. Byte
             // 0 names a point and byte 3 its start, here point 1 at byte 14, so only the latitude
             // order is wrong.
             p[0] = 1, p[3] = 14;
         },
         "Felsorterat ISA index, lat för stor 620 " + Lat5(62.0) + " " + Lat5(59.86)},
        {"index points too far north", [](auto& im, auto& r) {
             uint8_t* p = At(im, r.ISA_Index, (900 + 595) * 6); // band 59.5 pointing at 62.39
             // The expected text ends with 59.86, the latitude of point 1 just before the indexed
             // point 2, which already lies north of the band's 59.5.
             p[0] = 2, p[3] = 28;
         },
         "Felsorterat ISA index, lat för liten 595 " + Lat5(59.5) + " " + Lat5(59.86)},
        {"first fault wins", [nan](auto& im, auto& r) {
             // Inhibit is faulted as well, yet the camera message is expected: the camera area is
             // checked first and only the first fault is reported.
             PutFloatAt(At(im, r.Inhibit, 0), nan);
             PutFloatAt(At(im, r.Cam, 0), nan);
         },
         "Ogiltiga fartkamera koordinater funna"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = SmallImage();
        c.mutate(image, MapOf(image).PelkorFlashRecord);
        const QString error = Check(image);
        if (c.message.isEmpty())
            EXPECT_EQ(error, QString()) << c.name;
        else
            EXPECT_TRUE(error.startsWith(c.message)) << c.name << ": " << error.toStdString();
    }
}

// The address is the point's absolute position in six uppercase hex digits; an ISA area at 0x1F00
// would make the third point 0x001F1C.
TEST(CheckFlash, IsaFaultNamesRecordAndAddress)
{
    std::vector<uint8_t> image = SmallImage();
    const auto r = MapOf(image).PelkorFlashRecord;
    At(image, r.ISA, 28)[8] = 0;
    EXPECT_EQ(Check(image), QStringLiteral("Skadad ISA-data, kod 3. Index: 2 adress: 0x%1")
                                .arg(QString::number(r.ISA.Start + 28, 16).toUpper().rightJustified(6, QLatin1Char('0'))));
}

// The map records 1000 cameras, but 19 more records follow in the area. Personal counts up to
// those 19 pass, and 20 overflow it.
TEST(CheckFlash, PersonalPositionsMustFitTheCameraArea)
{
    // 1000 database cameras in room for 1019, with 20 personal positions recorded in the device.
    std::vector<uint8_t> cams;
    for (int i = 0; i < 1000; ++i) {
        const auto c = EncodeCamera(58.0f + i * 0.001f, 15.0f, 70, 2);
        cams.insert(cams.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> valid;
    for (int i = 0; i < 19; ++i) {
        const auto c = EncodeCamera(59.0f, 16.0f + i * 0.01f, 50, 1);
        valid.insert(valid.end(), c.begin(), c.end());
    }
    cams.insert(cams.end(), valid.begin(), valid.end());
    const auto image = PelkorImageBuilder().Area(PelkorArea::Cam, cams, 1000).Build();
    auto check = [&](uint32_t personal) {
        QString error;
        CheckPelkorImageAreas(image.data(), static_cast<uint32_t>(image.size()), MapOf(image), personal, error);
        return error;
    };
    EXPECT_EQ(check(0), QString());
    EXPECT_EQ(check(19), QString());
    EXPECT_EQ(check(20), QStringLiteral("Felaktig minnesallokering för fartkameror"));

    // The personal slots must hold valid positions too.
    auto reserved = image;
    // Cam is the only area and starts at FirstAreaAddress, so 10000 bytes on is just past the 1000
    // ten-byte cameras. Writing 0xFF there makes the first personal slot an invalid position.
    std::fill(reserved.begin() + PelkorImageBuilder::FirstAreaAddress + 10000, reserved.end(), 0xFF);
    QString error;
    CheckPelkorImageAreas(reserved.data(), static_cast<uint32_t>(reserved.size()), MapOf(reserved), 1, error);
    EXPECT_EQ(error, QStringLiteral("Ogiltiga fartkamera koordinater funna"));
}

TEST(CheckFlash, TollStationDistanceBounds)
{
    // Points due north of each other near the equator, where a float step is about a centimetre;
    // the second latitude is stepped float by float so each boundary is met exactly as the
    // shared distance function computes it.
    const float lat = 1.5f, lon = 1.5f;
    // One 111300th of a degree is about a metre. Starting 3 m short, the loop advances float by
    // float while the next float is still within metres, so it ends on the last float at most that
    // far away; atLeast returns the float after it.
    auto step = [&](float metres, bool atLeast) {
        float lat2 = lat + (metres - 3.0f) / 111300.0f; // starts a little short
        while (CalcDistance(lat, lon, std::nextafter(lat2, 90.0f), lon) <= metres)
            lat2 = std::nextafter(lat2, 90.0f);
        return atLeast ? std::nextafter(lat2, 90.0f) : lat2; // first above, or last at most
    };
    auto check = [&](float lat2) {
        const auto image = PelkorImageBuilder().Area(PelkorArea::BilTull, EncodeTollStation(lat, lon, lat2, lon), 1).Build();
        QString error;
        CheckPelkorImageAreas(image.data(), static_cast<uint32_t>(image.size()), MapOf(image), 0, error);
        return error;
    };
    const QString outside = QStringLiteral("Ogiltigt avstånd mellan avkänningspunkterna på en betalstation funnet");
    // The float just inside 24.999 m is refused and the next one up is accepted, so the lower
    // limit lies between them; 24.9 m is refused too.
    const float below25 = step(25.0f - 0.001f, false);
    EXPECT_LT(CalcDistance(lat, lon, below25, lon), 25.0f);
    EXPECT_EQ(check(below25), outside);
    EXPECT_EQ(check(std::nextafter(below25, 90.0f)), QString()); // 25 m
    EXPECT_EQ(check(step(24.9f, false)), outside);
    // The last float within 2500 m passes and the next one fails, so 2500 m itself is allowed.
    const float at2500 = step(2500.0f, false);
    EXPECT_EQ(check(at2500), QString());
    EXPECT_EQ(check(std::nextafter(at2500, 90.0f)), outside);
}

// The index is filled with 0x42 bytes and the image still passes, because the index is not
// inspected when there is no ISA area.
TEST(CheckFlash, WithoutIsaPointsTheIsaChecksArePassedOver)
{
    PelkorImageBuilder b;
    b.Area(PelkorArea::Cam, EncodeCamera(59.0f, 18.0f, 50, 1), 1)
        .Area(PelkorArea::ISA_Index, std::vector<uint8_t>(1800 * 6, 0x42), 1800);
    EXPECT_EQ(Check(b.Build()), QString());
}

TEST(CheckFlash, RecordsBeyondTheImageAreRefusedNotRead)
{
    // The map promises 100 cameras, the image ends after the first.
    PelkorImageBuilder b;
    b.Area(PelkorArea::Cam, EncodeCamera(59.0f, 18.0f, 50, 1), 1, 990);
    auto image = b.Build();
    SetRecords(image, PelkorArea::Cam, 100);
    // The 990 spare bytes gave the Cam area room for 100 records, but only the first camera's
    // bytes remain after the cut. Reading every mapped record would run past the buffer, so the
    // check must refuse instead.
    image.resize(PelkorImageBuilder::FirstAreaAddress + 10);
    image.shrink_to_fit();
    EXPECT_EQ(Check(image), QStringLiteral("Datan ligger utanför flashminnets storlek"));
}
