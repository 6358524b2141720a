/*
 * Tests the building of NMEA sentences, the splitting of fields, a byte-at-a-time matcher that
 * waits for one sentence type, and the rate helpers. The local Feed passes bytes until the matcher
 * gives its first verdict: true for a checked sentence, false for one held but refused. When no
 * verdict comes, Feed gives nullopt.
 */
#include "device/Nmea.h"
#include "device/VigilnavPelkor.h"

#include <gtest/gtest.h>

namespace {

// Feeds text to a matcher; the verdict of the first sentence it closes.
std::optional<bool> Feed(NmeaMatcher& matcher, const QByteArray& text)
{
    // Bytes after the first verdict are never passed to the matcher.
    for (const char c : text) {
        if (const std::optional<bool> verdict = matcher.Feed(uint8_t(c)))
            return verdict;
    }
    return std::nullopt;
}

} // namespace

TEST(Nmea, SentenceGetsItsChecksumAndLineEnd)
{
    // The leading $ is added when it is missing. The checksum goes after '*', followed by CR LF.
    EXPECT_EQ(NmeaSentence("$PMTK605"), QByteArray("$PMTK605*31\r\n"));
    EXPECT_EQ(NmeaSentence("PMTK220,200"), QByteArray("$PMTK220,200*2C\r\n"));
}

TEST(Nmea, FieldsOfAReply)
{
    const QByteArray reply = "$PMTK705,AXN_1.10,0003,*09";
    EXPECT_EQ(NmeaField(reply, 0), QByteArray("$PMTK705"));
    EXPECT_EQ(NmeaField(reply, 1), QByteArray("AXN_1.10"));
    EXPECT_EQ(NmeaField(reply, 2), QByteArray("0003"));
    // Field 3 lies between the last comma and '*' and is empty, so the checksum belongs to no
    // field.
    EXPECT_EQ(NmeaField(reply, 3), QByteArray());
    EXPECT_EQ(NmeaField(reply, 4), QByteArray()); // fewer commas than asked
    EXPECT_EQ(NmeaField("$GPGGA", 1), QByteArray());
}

TEST(Nmea, MatcherFindsTheSentenceAndChecksIt)
{
    const QByteArray gga = NmeaSentence("GPGGA,120000.000,5725.1589,N,01134.7880,E,1,08,1.0,12.0,M,38.0,M,,");
    const QByteArray gnGga = NmeaSentence("GNGGA,120000.000,5725.1589,N,01134.7880,E,1,08,1.0,12.0,M,38.0,M,,");
    const QByteArray rmc = NmeaSentence("GPRMC,120000.000,A,5725.1589,N,01134.7880,E,0.00,0.00,010625,,,A");

    NmeaMatcher plain("$GPGGA", false);
    // Noise bytes, a partial $GP and a whole RMC sentence are skipped before the GGA. Response
    // holds the sentence without its CR LF.
    EXPECT_EQ(Feed(plain, "\x80\x13$GP" + rmc + gga), std::optional<bool>(true));
    EXPECT_EQ(plain.Response(), gga.chopped(2));

    // The true flag lets a GN talker stand for the GP sentence asked for. Without it, a GNGGA
    // never matches.
    NmeaMatcher glonass("$GPGGA", true);
    EXPECT_EQ(Feed(glonass, gnGga), std::optional<bool>(true));
    NmeaMatcher gpsOnly("$GPGGA", false);
    EXPECT_EQ(Feed(gpsOnly, gnGga), std::nullopt);

    QByteArray wrong = gga;
    // Changes the last checksum digit, which sits just before CR LF.
    wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == '0' ? '1' : '0';
    NmeaMatcher bad("$GPGGA", false);
    EXPECT_EQ(Feed(bad, wrong), std::optional<bool>(false));
    EXPECT_EQ(bad.Response(), wrong.chopped(2)); // held even though refused

    NmeaMatcher noSum("$GPGGA", false);
    // A sentence without '*' has no checksum and is refused.
    EXPECT_EQ(Feed(noSum, "$GPGGA,1,2\r\n"), std::optional<bool>(false));
}

TEST(Nmea, RatesAndDividers)
{
    // Measured times snap to 40, 50, 100, 200, 500, 1000 or 2000. The rows fix the edges: 51 goes
    // to 100, 1499 to 1000 and 1500 to 2000.
    const std::pair<int64_t, int32_t> snaps[] = {{40, 40}, {50, 50}, {51, 100}, {149, 100}, {180, 200}, {350, 500},
                                                 {749, 500}, {1012, 1000}, {1499, 1000}, {1500, 2000}, {2600, 2000}};
    for (const auto& [measured, snapped] : snaps)
        EXPECT_EQ(SnapUpdateRate(measured), snapped) << measured;
    // The divider is 1000 divided by the rate: 100 gives 10 and 500 gives 2.
    EXPECT_EQ(SatelliteDivider(100), 10);
    EXPECT_EQ(SatelliteDivider(200), 5);
    EXPECT_EQ(SatelliteDivider(500), 2);
    EXPECT_EQ(SatelliteDivider(1000), 1);
    // The receiver port's divisor turned into a standard rate, or none.
    EXPECT_EQ(TVigilPelkor::GoodBaud(uint32_t(6'000'000 / 78.0 + 0.5)), 74880u);
    EXPECT_EQ(TVigilPelkor::GoodBaud(uint32_t(12'000'000 / 13.0 + 0.5)), 0u);
}
