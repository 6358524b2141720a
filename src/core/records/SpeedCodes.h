#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// Speed of a four-bit speed code in km/h; 255 means no speed. Only the low four bits of data count.
uint16_t DecodeSpeedbits(uint8_t data);

#pragma pack(push, 1)
// One entry of the Pelkor speed data: a main and an alternative speed and the rules that choose
// between them (date and time codes index their own areas, 255 meaning none).
struct SpeedEntry {
    uint8_t speeds; // bits 0..3 main speed code, bits 4..7 alternative speed code
    uint8_t Datumkod1;
    uint8_t Tidkod1;
    uint8_t Tidkod2;
    uint8_t Dagar1;
    uint8_t Datumkod2;
    uint8_t Tidkod21;
    uint8_t Dagar2;

    uint16_t MainSpeed() const { return DecodeSpeedbits(speeds); }
    uint16_t AlternativeSpeed() const { return DecodeSpeedbits(static_cast<uint8_t>(speeds >> 4)); }
};
#pragma pack(pop)
static_assert(sizeof(SpeedEntry) == 8);

// The device's answer to the speed query for a speed code.
struct SpeedTypeStruct {
    uint8_t Hastighet = 0; // the speed that applies now
    uint16_t HuvudHastighet = 0;
    QString Veckodag;
    uint8_t Timme = 0;
    uint8_t Minut = 0;
    uint16_t AlternativHastighet = 0;
    uint8_t Datumkod1 = 0;
    uint8_t Tidkod1 = 0;
    uint8_t Tidkod2 = 0;
    uint8_t Dagar1 = 0;
    uint8_t Datumkod2 = 0;
    uint8_t Tidkod21 = 0;
    uint8_t Dagar2 = 0;
};

// Length of the answer to the speed query, its closing acknowledgement included.
constexpr std::size_t SpeedQueryAnswerLength = 13;

// The weekday the device reports as one bit, Monday = bit 0; "okänd" for anything else.
QString WeekdayName(uint8_t bit);
// Decodes the twelve data bytes of the speed query's answer.
SpeedTypeStruct DecodeSpeedTypeAnswer(std::span<const uint8_t, SpeedQueryAnswerLength - 1> data);
