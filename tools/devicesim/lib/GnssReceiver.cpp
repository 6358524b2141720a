/*
 * Emulates the GNSS receiver behind a Pelkor's pass-through. "*k" computes the port divisor and
 * sets divisorAsked; EnterPassThroughIfAsked, called by "*b", then switches into pass-through.
 * While that lasts, PassThroughReceive assembles the program's bytes into NMEA lines, checks them,
 * and lets Obey queue answers in answers. PassThroughProduce flushes those answers, adds a GGA and
 * RMC pair every rateMs, and garbles its output when the speeds differ, while PassThroughNextDue
 * tells the caller when to call again. Switching the line to 300 bit/s ends the pass-through.
 */
#include "GnssReceiver.h"

#include "CommandTable.h"
#include "DeviceProfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>

namespace devicesim {

namespace {

using namespace std::chrono_literals;

constexpr uint32_t HandBackSpeed = 300;
constexpr auto LinePoll = 20ms;

uint8_t Checksum(const std::string& body)
{
    uint8_t sum = 0;
    for (const char c : body)
        sum ^= static_cast<uint8_t>(c);
    return sum;
}

bool ValidSentence(const std::string& line, std::string& body)
{
    const size_t star = line.find('*');
    // Two characters must follow '*', and anything after them is ignored; a line not starting with
    // '$' is rejected.
    if (line.empty() || line[0] != '$' || star == std::string::npos || line.size() < star + 3)
        return false;
    body = line.substr(1, star - 1);
    return std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) == Checksum(body);
}

std::vector<std::string> Fields(const std::string& body)
{
    // Starting with one empty field means a body without commas still has f[0], and "PMTK220,500"
    // splits into two fields.
    std::vector<std::string> fields(1);
    for (const char c : body) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

void Say(GnssReceiver& r, const std::string& body, std::vector<uint8_t>& out)
{
    if (r.silent)
        return;
    const std::string line = NmeaLine(body, r.badChecksums);
    out.insert(out.end(), line.begin(), line.end());
}

// Answers one command sentence, the way a MediaTek receiver does.
void Obey(GnssReceiver& r, const std::string& body, std::vector<uint8_t>& out)
{
    r.heard.push_back(body);
    const std::vector<std::string> f = Fields(body);
    const std::string& command = f[0];
    if (command == "PMTK605") {
        Say(r, "PMTK705," + r.firmware + "," + r.modelId + ",", out);
    } else if (command == "PMTK220" && f.size() > 1) {
        // The interval is held to at least 100 ms, so a non-numeric field, which atoi reads as 0,
        // gives 100.
        r.rateMs = std::max(100, std::atoi(f[1].c_str()));
        Say(r, "PMTK001,220,3", out);
    } else if (command == "PMTK251" && f.size() > 1) {
        Say(r, "PMTK001,251,3", out);
        // Unless ignoresBaudChange is set, the new rate applies at once, so replies still queued
        // and all later fixes are checked against it in PassThroughProduce.
        if (!r.ignoresBaudChange)
            r.baud = uint32_t(std::atoi(f[1].c_str()));
    } else if (command == "PMTK400" && r.knowsFixQuery) {
        Say(r, "PMTK500," + std::to_string(r.rateMs) + ",0,0,0.0,0.0", out);
    } else if (command == "PMTK314") {
        Say(r, "PMTK001,314,3", out);
    } else if (command.rfind("PMTK", 0) == 0) {
        Say(r, "PMTK001," + command.substr(4) + ",1", out);
    }
}

std::string Position(const tm& t)
{
    char body[96];
    std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.000,5725.1589,N,01134.7880,E,1,08,1.0,12.0,M,38.0,M,,",
                  t.tm_hour, t.tm_min, t.tm_sec);
    return body;
}

std::string Course(const tm& t)
{
    char body[96];
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.000,A,5725.1589,N,01134.7880,E,0.00,0.00,%02d%02d%02d,,,A",
                  t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
    return body;
}

// What the program reads when its side of the line runs at another speed than the receiver.
void Garble(std::vector<uint8_t>& bytes, size_t from)
{
    for (size_t i = from; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0x80 | (bytes[i] * 7));
}

// "*k": the divisor of the device's port to the receiver, from the clock its processor gives it.
const CommandRegistration gnssDivisor(Family::Pelkor, 'k', ArgLayout::None(), [](DeviceState& state, const CommandArgs&) {
    GnssReceiver& r = Receiver(state);
    // With the identity bit set, the clock is 6 MHz: at 9600 baud, lround(625) - 1 = 624, sent low
    // byte first as 0x70, 0x02. Without it, 12 MHz gives 1249.
    const double clock = (state.pelkorIdentity[4] & ConfigLo128Mbit) ? 6'000'000.0 : 12'000'000.0;
    const auto divisor = static_cast<uint16_t>(std::lround(clock / r.baud) - 1);
    r.divisorAsked = true;
    return Answer::Ack({static_cast<uint8_t>(divisor & 0xFF), static_cast<uint8_t>(divisor >> 8)});
});

} // namespace

GnssReceiver& Receiver(DeviceState& state)
{
    return state.Ext<GnssReceiver>();
}

std::string NmeaLine(const std::string& body, bool wrongChecksum)
{
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", static_cast<unsigned>(Checksum(body) ^ (wrongChecksum ? 0x5A : 0)));
    return "$" + body + "*" + sum + "\r\n";
}

bool EnterPassThroughIfAsked(DeviceState& state)
{
    GnssReceiver& r = Receiver(state);
    if (!r.divisorAsked)
        return false;
    // The request is used up, so a later "*b" without a new "*k" does not enter pass-through. The
    // first fix is due at once.
    r.divisorAsked = false;
    r.passThrough = true;
    r.incoming.clear();
    r.nextFix = GnssReceiver::Clock::now();
    return true;
}

void PassThroughReceive(DeviceState& state, const uint8_t* bytes, size_t count, uint32_t lineSpeed)
{
    GnssReceiver& r = Receiver(state);
    // Bytes at the wrong speed are dropped whole; a partial line already collected stays until the
    // next CR or LF.
    if (lineSpeed != r.baud)
        return;
    for (size_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        // Both CR and LF end a line. After CR LF, the LF ends an empty line that fails validation,
        // so each sentence is obeyed once.
        if (c != '\r' && c != '\n') {
            r.incoming.push_back(c);
            continue;
        }
        std::string body;
        if (ValidSentence(r.incoming, body))
            Obey(r, body, r.answers);
        r.incoming.clear();
    }
}

void PassThroughProduce(DeviceState& state, GnssReceiver::Clock::time_point now, uint32_t lineSpeed,
                        std::vector<uint8_t>& outgoing)
{
    GnssReceiver& r = Receiver(state);
    // The hand-back check comes first, so nothing is sent on this call and pending answers are
    // discarded.
    if (lineSpeed == HandBackSpeed) {
        // The program pulls the line down to hand it back: the device listens for commands again.
        r.passThrough = false;
        state.commandMode = true;
        r.answers.clear();
        return;
    }
    // Remembering where this call's bytes start lets Garble touch only them and not what the
    // caller already had in outgoing.
    const size_t from = outgoing.size();
    outgoing.insert(outgoing.end(), r.answers.begin(), r.answers.end());
    r.answers.clear();
    if (now >= r.nextFix) {
        // The next fix is scheduled from now rather than from the previous due time, so a late
        // call pushes all later fixes back.
        r.nextFix = now + std::chrono::milliseconds(r.rateMs);
        const std::time_t clock = std::time(nullptr);
        tm t{};
        gmtime_r(&clock, &t);
        std::vector<uint8_t> fix;
        Say(r, Position(t), fix);
        Say(r, Course(t), fix);
        outgoing.insert(outgoing.end(), fix.begin(), fix.end());
    }
    if (lineSpeed != r.baud)
        Garble(outgoing, from);
}

GnssReceiver::Clock::time_point PassThroughNextDue(DeviceState& state, GnssReceiver::Clock::time_point now)
{
    // The caller is woken at the next fix or within 20 ms, whichever comes first, so replies to
    // commands do not wait for the fix interval.
    return std::min(Receiver(state).nextFix, now + LinePoll);
}

} // namespace devicesim
