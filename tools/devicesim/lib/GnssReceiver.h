#pragma once

#include "DeviceState.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace devicesim {

// The GNSS receiver inside a Pelkor, reached through the device's pass-through: "*k" asks the
// divisor of the device's port to it, the "*b" that follows hands the line over, and the line
// switched to 300 bit/s hands it back. It speaks NMEA like a MediaTek receiver.
struct GnssReceiver {
    using Clock = std::chrono::steady_clock;

    // Its settings and character.
    uint32_t baud = 9600;
    int32_t rateMs = 1000;
    std::string firmware = "AXN_1.10";
    std::string modelId = "0003";
    bool ignoresBaudChange = false; // acknowledges a new serial rate but keeps its old one
    bool silent = false;            // never says anything
    bool badChecksums = false;      // every sentence it sends carries a wrong checksum
    bool knowsFixQuery = true;      // answers "PMTK400" with its interval

    // The line.
    bool divisorAsked = false;
    bool passThrough = false;
    std::string incoming;
    std::vector<uint8_t> answers; // replies not yet sent
    Clock::time_point nextFix{};
    // Every valid sentence the receiver was sent, without "$", checksum and line end.
    std::vector<std::string> heard;
};

GnssReceiver& Receiver(DeviceState& state);

// Called by "*b": hands the line to the receiver when "*k" asked for it.
bool EnterPassThroughIfAsked(DeviceState& state);
// While passing through: the program's bytes go to the receiver, which answers and reports its
// position at its interval. Bytes sent at the wrong line speed arrive garbled on either side.
void PassThroughReceive(DeviceState& state, const uint8_t* bytes, size_t count, uint32_t lineSpeed);
void PassThroughProduce(DeviceState& state, GnssReceiver::Clock::time_point now, uint32_t lineSpeed,
                        std::vector<uint8_t>& outgoing);
// When the emulator must look at the line next while passing through.
GnssReceiver::Clock::time_point PassThroughNextDue(DeviceState& state, GnssReceiver::Clock::time_point now);

// A sentence as the receiver sends it: "$", body, "*", checksum, CR LF.
std::string NmeaLine(const std::string& body, bool wrongChecksum = false);

} // namespace devicesim
