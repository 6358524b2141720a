/*
 * Decodes the speed query's answer, with the speed codes and the weekday bit it carries, into
 * readable values.
 */
#include "records/SpeedCodes.h"

#include <array>

uint16_t DecodeSpeedbits(uint8_t data)
{
    static constexpr std::array<uint16_t, 16> Speeds{5,  10, 15, 20,  30,  40,  50,  60,
                                                     70, 80, 90, 100, 110, 120, 130, 255};
    // Example: byte 0x3A keeps 0xA, index 10, which is 90 km/h; index 15 is the no-speed 255.
    return Speeds[data & 0x0F];
}

QString WeekdayName(uint8_t bit)
{
    static constexpr std::array<const char*, 7> Days{"Måndag", "Tisdag",  "Onsdag", "Torsdag",
                                                     "Fredag", "Lördag", "Söndag"};
    // Only one set bit among the low seven names a day: 0x04 gives Onsdag, while 0, 0x03 or 0x80
    // give "okänd".
    for (std::size_t i = 0; i < Days.size(); ++i)
        if (bit == (1u << i))
            return QString::fromUtf8(Days[i]);
    return QStringLiteral("okänd");
}

SpeedTypeStruct DecodeSpeedTypeAnswer(std::span<const uint8_t, SpeedQueryAnswerLength - 1> data)
{
    SpeedTypeStruct s;
    s.Hastighet = data[0];
    s.Veckodag = WeekdayName(data[1]);
    s.Timme = data[2];
    s.Minut = data[3];
    // Bytes 4..11 form one SpeedEntry; e.g. speeds byte 0x6C gives main code 12 (110 km/h) and
    // alternative 6 (50 km/h).
    const SpeedEntry entry{data[4], data[5], data[6], data[7], data[8], data[9], data[10], data[11]};
    s.HuvudHastighet = entry.MainSpeed();
    s.AlternativHastighet = entry.AlternativeSpeed();
    s.Datumkod1 = entry.Datumkod1;
    s.Tidkod1 = entry.Tidkod1;
    s.Tidkod2 = entry.Tidkod2;
    s.Dagar1 = entry.Dagar1;
    s.Datumkod2 = entry.Datumkod2;
    s.Tidkod21 = entry.Tidkod21;
    s.Dagar2 = entry.Dagar2;
    return s;
}
