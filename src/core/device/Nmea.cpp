/*
 * Builds, checks and splits NMEA sentences, and matches an incoming byte stream against the
 * expected start of a sentence. It also maps measured report intervals onto the receiver's
 * settings. NmeaMatcher keeps its progress between Feed calls, so one matcher serves one search
 * and must be fed every byte in arrival order.
 */
#include "device/Nmea.h"

uint8_t NmeaChecksum(const QByteArray& text)
{
    uint8_t sum = 0;
    for (const char c : text)
        sum ^= static_cast<uint8_t>(c);
    return sum;
}

QByteArray NmeaSentence(const QByteArray& sentence)
{
    const QByteArray body = sentence.startsWith('$') ? sentence.mid(1) : sentence;
    // The checksum covers only the text between '$' and '*'; a sum of 0x5 is written "05".
    return '$' + body + '*' + QByteArray::number(NmeaChecksum(body), 16).rightJustified(2, '0').toUpper() + "\r\n";
}

QByteArray NmeaField(const QByteArray& sentence, int n)
{
    qsizetype start = 0;
    // Skips n commas: for "$X,12,34*00" and n = 2, the field is "34".
    for (int comma = 0; comma < n; ++comma) {
        start = sentence.indexOf(',', start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = start;
    while (end < sentence.size() && sentence[end] != ',' && sentence[end] != '*')
        ++end;
    return sentence.mid(start, end - start);
}

bool NmeaChecksumValid(const QByteArray& sentence)
{
    const qsizetype star = sentence.indexOf('*');
    // Needs a '*' after at least one character, with at least two characters after it.
    if (star < 1 || sentence.size() < star + 3)
        return false;
    bool ok = false;
    const int given = sentence.mid(star + 1, 2).toInt(&ok, 16);
    // Sums the text from the second character up to the '*'.
    return ok && given == NmeaChecksum(sentence.mid(1, star - 1));
}

NmeaMatcher::NmeaMatcher(QByteArray look, bool gn)
    : lookFor(std::move(look))
    , glonass(gn)
{
}

bool NmeaMatcher::Matches(uint8_t byte) const
{
    const char wanted = lookFor[matched];
    // Only the third character may be N instead of P, and only when the pattern has P there.
    return byte == static_cast<uint8_t>(wanted) || (glonass && matched == 2 && wanted == 'P' && byte == 'N');
}

std::optional<bool> NmeaMatcher::Feed(uint8_t byte)
{
    if (matched < lookFor.size()) {
        if (Matches(byte)) {
            collected.append(char(byte));
            ++matched;
        } else if (matched > 0) {
            collected.clear();
            matched = 0;
            if (Matches(byte)) {
                collected.append(char(byte));
                ++matched;
            }
        }
        return std::nullopt;
    }
    // Once the whole prefix has matched, every byte up to a line end is collected.
    if (byte == '\r' || byte == '\n')
        return NmeaChecksumValid(collected);
    collected.append(char(byte));
    return std::nullopt;
}

int32_t SnapUpdateRate(int64_t t)
{
    // Intervals of 50 ms or less are kept as measured; longer ones snap by thresholds, so 320
    // becomes 200 and 360 becomes 500.
    if (t <= 50)
        return int32_t(t);
    if (t < 150)
        return 100;
    if (t < 350)
        return 200;
    if (t < 750)
        return 500;
    if (t < 1500)
        return 1000;
    return 2000;
}

int SatelliteDivider(int32_t rateMs)
{
    // At 200 ms the satellite sentences come with every 5th fix and at 500 ms with every 2nd; at
    // slower rates they come with every fix.
    if (rateMs <= 100)
        return 10;
    if (rateMs <= 200)
        return 5;
    if (rateMs <= 500)
        return 2;
    return 1;
}
