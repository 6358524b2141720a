/*
 * Checks the views built from a listing: how GroupPlaces joins trip ends into places, how place
 * names are read from a lookup answer, how lookup queries and map addresses are written, the trip
 * and record tables with their cell texts and shown columns, the clipboard text and the CSV
 * export. Trips lie metres north of the logfix point and are timed in seconds after Morning in
 * local time. Most cells use the Swedish locale, so numbers carry a decimal comma.
 */
#include "LogFixtures.h"

#include "drivelog/LogCsv.h"
#include "drivelog/LogListing.h"
#include "common/PlainText.h"
#include "drivelog/LogTable.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace logfix;

namespace {

const QLocale Swedish(QLocale::Swedish, QLocale::Sweden);

LoggerDataStruct LoggedTrip(float startNorth, float endNorth, int startSeconds, int endSeconds, float metres, uint8_t travel = 0,
                      uint32_t user = 0)
{
    LoggerDataStruct t;
    t.StartLat = Lat + startNorth / MetresPerDegreeLat;
    t.StartLon = Lon;
    t.SlutLat = Lat + endNorth / MetresPerDegreeLat;
    t.SlutLon = Lon;
    t.StartTid = Local(startSeconds);
    t.SlutTid = Local(endSeconds);
    t.Distance = metres;
    t.TravelType = travel;
    t.UserID = user;
    return t;
}

// Every listing here is marked Pelkor and goes through GroupPlaces, which fills the place list and
// IndexArray that the tests read.
LogListing Listing(std::vector<LoggerDataStruct> trips)
{
    LogListing l;
    l.IsPelkor = true;
    l.Trips = std::move(trips);
    GroupPlaces(l);
    return l;
}

TEST(PlaceGrouping, EndAndNextStartShareAPlaceWithin75Metres)
{
    // 60 m between the first trip's end and the second one's start: one place.
    const LogListing close = Listing({LoggedTrip(0, 5000, 0, 600, 6000), LoggedTrip(5060, 0, 900, 1500, 6000)});
    // IndexArray holds two entries per trip, start then end. {0, 1, 1, 0} means trip 1 goes from
    // place 0 to place 1 and trip 2 from place 1 back to place 0.
    EXPECT_EQ(close.NumPlaces(), 2);
    EXPECT_EQ(close.IndexArray, (std::vector<int32_t>{0, 1, 1, 0}));
    // 80 m: two places.
    const LogListing apart = Listing({LoggedTrip(0, 5000, 0, 600, 6000), LoggedTrip(5080, 0, 900, 1500, 6000)});
    EXPECT_EQ(apart.NumPlaces(), 3);
    EXPECT_EQ(apart.IndexArray, (std::vector<int32_t>{0, 1, 2, 0}));
}

TEST(PlaceGrouping, PassagePointsAreNotPlaces)
{
    const LogListing l = Listing({LoggedTrip(0, 5000, 0, 600, 6000, LogTravel::Business),
                                  LoggedTrip(5000, 9000, 600, 900, 4000, LogTravel::FromPassage)});
    // The business trip's end and the passage trip's start both lie at the passage point and get
    // -1, so only the two outer ends become places.
    EXPECT_EQ(l.NumPlaces(), 2);
    EXPECT_EQ(l.IndexArray, (std::vector<int32_t>{0, -1, -1, 1}));
}

TEST(PlaceNames, ThirdFieldOfTheAnswer)
{
    // Control characters, including the C1 character U+009B, become spaces, and the name's ends
    // are trimmed: a tab gives one space, "\r\n" two, and the trailing newline disappears. "a;b;c"
    // yields nothing even though it has a third field.
    const std::pair<const char*, const char*> cases[] = {
        {"12;Storgatan;Storgatan 12, Göteborg;Västra Götaland;Sverige;41101;SE;extra", "Storgatan 12, Göteborg"},
        {"0;Okänd väg;Okänd ort;Sverige", "Okänd ort"},
        {"a;b;c", ""},
        {"57,70000;11,97000", ""},
        {"inget semikolon", ""},
        {"", ""},
        // Control characters from the server become spaces: nothing splits a row or acts on a terminal.
        {"1;g;Kungsgatan\t3,\r\nBor\xc3\xa5s\x1b[2J\x7f;x", "Kungsgatan 3,  Borås [2J"},
        {"1;g;\xc2\x9b" "31m Ume\xc3\xa5\n;x", "31m Umeå"},
    };
    for (const auto& [answer, name] : cases)
        EXPECT_EQ(PlaceNameFromAnswer(QString::fromUtf8(answer)), QString::fromUtf8(name)) << answer;
}

// Free text keeps its lines: a notice's line ends, whatever system wrote them, and its tabs.
TEST(PlaceNames, NoticeTextKeepsItsLines)
{
    // With LineBreaks::Keep, "\r\n" and a lone "\r" both become "\n" and tabs stay, while escape
    // and bell become spaces. Unlike place names, the trailing space is kept.
    EXPECT_EQ(PlainText(QStringLiteral("Rad 1\r\nRad\t2\rRad 3\x1b[0m\x07"), LineBreaks::Keep),
              QStringLiteral("Rad 1\nRad\t2\nRad 3 [0m "));
}

TEST(PlaceNames, QueryUsesTheLocalesDecimalMark)
{
    const PlaceList p{57.70123f, 11.97456f, {}};
    EXPECT_EQ(PlaceQuery(p, Swedish), QStringLiteral("57,70123;11,97456"));
    EXPECT_EQ(PlaceQuery(p, QLocale::c()), QStringLiteral("57.70123;11.97456"));
}

TEST(TripGrid, TollStationEndsAndStartsAndRepeatsTheTravelType)
{
    // A business trip ends at a toll station, and a passage trip has equal start and end times.
    // The last trip, of travel type 0, returns home; places 0 and 1 are named after grouping.
    LogListing l = Listing({LoggedTrip(0, 5000, 0, 600, 6000, LogTravel::Business, 2),
                            LoggedTrip(5000, 9000, 600, 600, 4000, LogTravel::FromPassage, 2), LoggedTrip(9000, 0, 3600, 4200, 9500)});
    l.PlaceListArray[0].Name = QStringLiteral("Hemma");
    l.PlaceListArray[1].Name = QStringLiteral("Kontoret");
    const LogTable t = TripTable(l, Swedish);
    ASSERT_EQ(t.Rows.size(), 3u);
    EXPECT_EQ(t.Rows[0][TripColumn::TravelType], QStringLiteral("Tjänst"));
    // The passage point gets the station label instead of a place name, and the passage trip
    // repeats the business type of the trip before it.
    EXPECT_EQ(t.Rows[0][TripColumn::EndPlace], QStringLiteral("Betalstation"));
    EXPECT_EQ(t.Rows[1][TripColumn::TravelType], QStringLiteral("Tjänst"));
    EXPECT_EQ(t.Rows[1][TripColumn::StartPlace], QStringLiteral("Betalstation"));
    EXPECT_EQ(t.Rows[1][TripColumn::EndPlace], QStringLiteral("Kontoret"));
    EXPECT_EQ(t.Rows[2][TripColumn::TravelType], QString());
    EXPECT_EQ(t.Rows[2][TripColumn::EndPlace], QStringLiteral("Hemma"));
    EXPECT_EQ(t.Rows[0][TripColumn::Distance], QStringLiteral("6,00"));
    EXPECT_EQ(t.Rows[0][TripColumn::Speed], QStringLiteral("36,00")); // 6 km in 10 minutes
    EXPECT_EQ(t.Rows[1][TripColumn::Speed], QString());                // equal start and end time
    // User 0 gives an empty cell. Because some trip has a driver and a travel type, both columns
    // are shown.
    EXPECT_EQ(t.Rows[0][TripColumn::Driver], QStringLiteral("2"));
    EXPECT_EQ(t.Rows[2][TripColumn::Driver], QString());
    EXPECT_TRUE(t.Shown[TripColumn::TravelType]);
    EXPECT_TRUE(t.Shown[TripColumn::Driver]);
}

TEST(TripGrid, ClipboardLeavesOutColumnsNotShown)
{
    const LogListing l = Listing({LoggedTrip(0, 5000, 0, 600, 6000)});
    const QString text = TripsClipboardText(TripTable(l, Swedish));
    // Two lines means a header and one row, with no line break after it. Hiding the travel type
    // and driver columns leaves six columns, hence five tabs.
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Sträcka (km)\tStartpunkt\tStarttid\tSlutpunkt\tSluttid\tMedelhastighet"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("6,00\t")));
    EXPECT_EQ(lines[1].count(QLatin1Char('\t')), 5);
}

TEST(RecordGrid, CellRules)
{
    LogListing l = Listing({LoggedTrip(0, 5000, 0, 600, 6000)});
    l.PlaceListArray[0].Name = QStringLiteral("Hemma");
    // The records are a start 40 m from place 0, an end 2.5 km away with a negative meter, and a
    // toll-station passage. They also include a record of unknown type 9 with reason 42 and travel
    // type 7, and a manual record that is moved to a position the table reports as invalid.
    std::vector<LogBook> records = Records({{LogRec::Start, 40, 0, 1000, 9, LogTravel::Business, 1},
                                            {LogRec::End, 2500, 600, -5, 3, LogTravel::Private},
                                            {LogRec::Passage, 5000, 300, 0, LogReason::TollStation},
                                            {9, 0, 0, 1000, 42, 7},
                                            {LogRec::Manual, 0, 0, 1000}});
    records[3].Distance = std::numeric_limits<float>::quiet_NaN();
    records[3].Time.Month = 0;
    records[4].Pos = {0.5f, 0.7f};
    l.Records = records;
    const LogTable t = RecordTable(l, Swedish);
    ASSERT_EQ(t.Rows.size(), 5u);
    // Cells are looked up by header text, so the test does not depend on column order.
    const auto cell = [&](size_t row, const char* header) { return t.Rows[row][t.Headers.indexOf(QString::fromUtf8(header))]; };
    EXPECT_EQ(cell(0, "Lat"), QStringLiteral("57,70036"));
    EXPECT_EQ(cell(0, "Namn"), QStringLiteral("Hemma")); // 40 m from the place
    EXPECT_EQ(cell(1, "Namn"), QString());               // 2.5 km from any
    EXPECT_EQ(cell(2, "Namn"), QStringLiteral("Betalstation"));
    EXPECT_EQ(cell(4, "Namn"), QStringLiteral("ogiltig koordinat"));
    EXPECT_EQ(cell(0, "Typ"), QStringLiteral("Startpunkt"));
    EXPECT_EQ(cell(3, "Typ"), QStringLiteral("okänd"));
    EXPECT_EQ(cell(0, "Logg"), QStringLiteral("Uppstart, ny plats"));
    EXPECT_EQ(cell(3, "Logg"), QStringLiteral("okänd"));
    // A meter of 1000 m reads as 1,00 km and a negative meter as a dash. Row 2, a passage with
    // meter 0, stays empty, and NaN reads as invalid.
    EXPECT_EQ(cell(0, "Sträcka"), QStringLiteral("1,00"));
    EXPECT_EQ(cell(1, "Sträcka"), QStringLiteral("-"));
    EXPECT_EQ(cell(2, "Sträcka"), QString());
    EXPECT_EQ(cell(3, "Sträcka"), QStringLiteral("ogiltig"));
    EXPECT_EQ(cell(0, "Restyp"), QStringLiteral("Tjänst"));
    EXPECT_EQ(cell(1, "Restyp"), QString()); // never for an end point
    EXPECT_EQ(cell(3, "Restyp"), QString()); // travel type 7
    EXPECT_EQ(cell(4, "Restyp"), QStringLiteral("Auto"));
    EXPECT_EQ(cell(3, "Tid"), QStringLiteral("ogiltig"));
    EXPECT_EQ(cell(0, "Tid"), Swedish.toString(Morning.toLocalTime(), QLocale::ShortFormat));
    // The driver column stays hidden although the first record carries driver 1.
    EXPECT_FALSE(t.Shown[size_t(t.Headers.indexOf(QStringLiteral("Förare")))]);
}

TEST(MapPage, AddressesWithAFullStop)
{
    const LoggerDataStruct t = LoggedTrip(0, 5000, 0, 600, 6000);
    // No locale is passed: the address uses a full stop and five decimals, and 5000 m north gives
    // 57.70000 + 0.04495.
    EXPECT_EQ(TripMapUrl(QStringLiteral("https://h/"), t),
              QStringLiteral("https://h/map.htm?lat1=57.70000&lng1=11.97000&lat2=57.74495&lng2=11.97000"));
    LogBook r{};
    r.Pos = {-33.5f, 151.25f};
    EXPECT_EQ(RecordMapUrl(QStringLiteral("https://h/"), r), QStringLiteral("https://h/map.htm?lat=-33.50000&lng=151.25000"));
}

TEST(TripsCsv, SpreadsheetReadyText)
{
    LogListing l = Listing({LoggedTrip(0, 5000, 0, 600, 6000, LogTravel::Private), LoggedTrip(5000, 0, 900, 1500, 6250)});
    l.PlaceListArray[0].Name = QStringLiteral("=HYPERLINK(\"x\")");
    l.PlaceListArray[1].Name = QStringLiteral("Storgatan 1; Göteborg");
    const QByteArray csv = TripsCsv(l, Swedish);
    // The export starts with the UTF-8 byte order mark, which is skipped before splitting, and
    // ends its lines with CRLF.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Restyp;Sträcka (km);Startpunkt;Starttid;Slutpunkt;Sluttid;Medelhastighet"));
    const QDateTime start = Local(0);
    // Writes the expected start as ISO text at an explicit offset equal to the local one. The
    // pattern accepts any hour and any offset or Z, since the machine's time zone decides both.
    const QString iso = start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-06-10T\\d\\d:00:00([+-]\\d\\d:\\d\\d|Z)$")).match(iso).hasMatch()) << qPrintable(iso);
    // A name starting with '=' gets an apostrophe in front, its quotes doubled and the whole
    // quoted. A name holding the ';' separator is quoted too.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Privat;6,00;\"'=HYPERLINK(\"\"x\"\")\";") + iso + QLatin1Char(';')));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral(";6,25;\"Storgatan 1; Göteborg\";")));

    // In English the separator is ',' and the decimal mark '.', so the name containing ';' needs
    // no quotes.
    const QString english = QString::fromUtf8(TripsCsv(l, QLocale(QLocale::English, QLocale::UnitedStates)).mid(3));
    EXPECT_TRUE(english.startsWith(QStringLiteral("Restyp,Sträcka (km),Startpunkt,")));
    EXPECT_TRUE(english.contains(QStringLiteral("\r\n,6.25,Storgatan 1; Göteborg,")));
}

} // namespace
