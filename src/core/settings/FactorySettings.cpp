/*
 * Resets the chosen areas of an EEPROM image to factory values. Each area is a fixed inclusive
 * byte range. A chosen area is zeroed first; the first three then get their factory contents,
 * while the rest stay zero. Area 2 can keep the loader, database and firmware bytes, and area 3
 * keeps or replaces only the PIN.
 */
#include "settings/FactorySettings.h"

#include <bit>
#include <cstring>

namespace {
struct ByteRange {
    std::size_t First;
    std::size_t Last;
};
// The bounds are inclusive, so the first area spans 0..31, which is 32 bytes, and together the
// areas cover 0..255.
constexpr std::array<ByteRange, 6> AreaBytes{{{0, 31}, {32, 95}, {96, 127}, {128, 159}, {160, 223}, {224, 255}}};

// Bytes 79-85: loader version, database date and firmware build.
constexpr std::size_t KeptFirst = offsetof(EEPROM_data, BL_VerLo);
// The kept block runs from BL_VerLo up to, but not including, Marginal.
constexpr std::size_t KeptCount = offsetof(EEPROM_data, Marginal) - KeptFirst;

void Clear(EEPROM_data& ee, ByteRange r)
{
    std::memset(ee._byte().data() + r.First, 0, r.Last - r.First + 1);
}

void FactoryArea1(EEPROM_data& ee, const QDateTime& now)
{
    ee.lat = std::bit_cast<float>(0x4265AD61u);
    ee.lon = std::bit_cast<float>(0x413946DCu);
    ee.SpeedType = 4;
    const QDate d = now.date();
    const QTime t = now.time();
    // Years are stored as an offset from 2000 in one byte.
    ee.Year = static_cast<uint8_t>(d.year() - 2000);
    ee.Month = static_cast<uint8_t>(d.month());
    ee.Day = static_cast<uint8_t>(d.day());
    ee.Hour = static_cast<uint8_t>(t.hour());
    ee.Minute = static_cast<uint8_t>(t.minute());
    ee.Second = static_cast<uint8_t>(t.second());
}

void FactoryArea2(EEPROM_data& ee)
{
    ee.DisplayMode = 1;
    ee.flags.Set(FLAGS_TYPE::DownBeep, 1);
    for (SpeedLimitRow& row : ee.SpeedLimits)
        row = SpeedLimitRow{0, 6};
    ee.flags2.Set(FLAGS2_TYPE::CamSpeedingSound, true);
    ee.flags2.Set(FLAGS2_TYPE::CamApproachSound, true);
    ee.CamSeconds = 17;
    ee.NewIsaSpeedDisplayDelay = 46;
    ee.IsaOverSpeedToggleDelay = 12;
    ee.ShowNormalToggleDelay = 69;
    ee.YellowBeepDelay = 183;
    ee.RedBeepDelay = 69;
    ee.SpeedCamSound = 7;
    ee.SpeedCamSpeedSound = 1;
    ee.NewSpeedLower = 4;
    ee.NewSpeedFaster = 3;
    ee.YellowSound = 8;
    ee.RedSound = 8;
    ee.AddTunnel = 10;
    ee.AddStart = 30;
    ee.LogStopTime = 10;
    ee.TriggerVolt = 20;
    ee.SecondsTriggerLogger = 30;
    ee.flags8.Set(FLAGS8_TYPE::LogIndicatorDot, true);
}
} // namespace

std::optional<uint16_t> ParseFactoryPin(const QString& text)
{
    const QString digits = text.trimmed();
    // Only one to four ASCII digits pass, so the result is at most 9999 and fits in 16 bits;
    // "0042" gives 42.
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return static_cast<uint16_t>(digits.toUInt());
}

void ApplyFactorySettings(EEPROM_data& ee, const EepromAreas& areas, bool SaveStuff, const QDateTime& now,
                          std::optional<uint16_t> factoryPin)
{
    if (areas[0]) {
        Clear(ee, AreaBytes[0]);
        FactoryArea1(ee, now);
    }
    if (areas[1]) {
        uint8_t kept[KeptCount];
        // The kept bytes are copied before the clear and restored after the factory values. With
        // SaveStuff, neither the clear nor FactoryArea2 can change them.
        std::memcpy(kept, ee._byte().data() + KeptFirst, KeptCount);
        Clear(ee, AreaBytes[1]);
        FactoryArea2(ee);
        if (SaveStuff)
            std::memcpy(ee._byte().data() + KeptFirst, kept, KeptCount);
    }
    if (areas[2]) {
        // The PIN is read before Clear zeroes it; without a factory PIN the old one is written
        // back.
        const uint16_t pin = factoryPin.value_or(ee.pin);
        Clear(ee, AreaBytes[2]);
        ee.pin = pin;
    }
    for (std::size_t area = 3; area < AreaBytes.size(); ++area)
        if (areas[area])
            Clear(ee, AreaBytes[area]);
}
