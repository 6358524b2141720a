/*
 * Fills the default speed table and answers the Pelkor "*n" query with the entry for a two-byte
 * speed code plus the device clock's weekday and time.
 */
#include "SpeedQuery.h"

#include "CommandTable.h"

namespace devicesim {

std::map<uint16_t, SpeedEntry> SpeedData::Defaults()
{
    std::map<uint16_t, SpeedEntry> entries;
    // Only codes 0 to 15 get entries; the first byte is 0xF0 plus the code, so code 3 gives 0xF3.
    for (uint8_t code = 0; code < 16; ++code)
        entries[code] = SpeedEntry{static_cast<uint8_t>(0xF0 | code), 255, 255, 255, 0, 255, 255, 0};
    return entries;
}

namespace {

constexpr uint8_t NoValidDatabase = 0x80;

// The speed that applies now: the main speed; the emulator does not evaluate date and time rules.
const CommandRegistration speedQuery(Family::Pelkor, 'n', ArgLayout::Fixed(2), [](DeviceState& state, const CommandArgs& args) {
    SpeedData& data = state.Ext<SpeedData>();
    const auto found = data.entries.find(args.Le16(0));
    if (found == data.entries.end()) {
        state.errorFlags |= NoValidDatabase;
        // The NAK carries 12 zero bytes, as many as the ACK below.
        return Answer::Nak(std::vector<uint8_t>(12, 0));
    }
    const SpeedEntry& e = found->second;
    const QDateTime now = data.clock.value_or(QDateTime::currentDateTime());
    // Qt numbers Monday 1 to Sunday 7, so Monday is bit 0 and Sunday 0x40.
    const auto weekdayBit = static_cast<uint8_t>(1u << (now.date().dayOfWeek() - 1));
    const auto speed = static_cast<uint8_t>(e.MainSpeed());
    return Answer::Ack({speed, weekdayBit, static_cast<uint8_t>(now.time().hour()), static_cast<uint8_t>(now.time().minute()),
                        e.speeds, e.Datumkod1, e.Tidkod1, e.Tidkod2, e.Dagar1, e.Datumkod2, e.Tidkod21, e.Dagar2});
});

} // namespace
} // namespace devicesim
