/*
 * Turns the raw byte stream into commands for the two device families, and encodes Vigilnav
 * answers. The Pelkor parser is a three-stage state machine fed one byte at a time. It waits for
 * '*', looks the letter up in the command table to learn the header length and whether a tail
 * length follows from the header, then returns the command once that many argument bytes are in.
 * The Vigilnav parser collects a text line after '&' and decodes its hex pairs at LF. Both go back
 * to idle after each frame, so the caller just keeps feeding bytes.
 */
#include "FrameParser.h"

namespace devicesim {

namespace {

constexpr size_t MaxVigilnavLine = 64 * 1024;

int hexValue(uint8_t ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

} // namespace

void PelkorFrameParser::Reset()
{
    stage = Stage::Idle;
    current = {};
    needed = 0;
    tailKnown = false;
    spec = nullptr;
}

std::optional<ReceivedCommand> PelkorFrameParser::Feed(uint8_t byte, const CommandTable& table)
{
    switch (stage) {
    case Stage::Idle:
        if (byte == '*')
            stage = Stage::Letter;
        return std::nullopt;
    case Stage::Letter:
        // Any byte counts as the letter, even another '*'. An unknown letter is returned at once
        // with known false, and framing starts over.
        current = CommandArgs{static_cast<char>(byte), {}};
        spec = table.Find(Family::Pelkor, current.letter);
        if (spec == nullptr) {
            ReceivedCommand unknown{current, false};
            Reset();
            return unknown;
        }
        // A layout without a tail knows its full length now, so a command with a zero-byte header
        // completes right here.
        needed = spec->args.header;
        tailKnown = !spec->args.tail;
        stage = Stage::Arguments;
        return completeIfDone();
    case Stage::Arguments:
        current.bytes.push_back(byte);
        return completeIfDone();
    }
    return std::nullopt;
}

std::optional<ReceivedCommand> PelkorFrameParser::completeIfDone()
{
    if (current.bytes.size() < needed)
        return std::nullopt;
    // The tail length is asked once, only after every header byte is in. For example, a header of
    // 6 whose count field gives 256 makes needed 262.
    if (!tailKnown) {
        tailKnown = true;
        needed += spec->args.tail(current);
        if (current.bytes.size() < needed)
            return std::nullopt;
    }
    ReceivedCommand done{current, true};
    Reset();
    return done;
}

void VigilnavFrameParser::Reset()
{
    collecting = false;
    line.clear();
}

std::optional<ReceivedCommand> VigilnavFrameParser::Feed(uint8_t byte)
{
    // An '&' anywhere, even inside a line, starts a new line and drops what was collected.
    if (byte == '&') {
        collecting = true;
        line.clear();
        return std::nullopt;
    }
    if (!collecting)
        return std::nullopt;
    if (byte != '\n') {
        if (byte != '\r')
            line.push_back(byte);
        // An over-long line without LF is thrown away, and bytes are ignored until the next '&'.
        if (line.size() > MaxVigilnavLine)
            Reset();
        return std::nullopt;
    }
    std::vector<uint8_t> text;
    text.swap(line);
    collecting = false;
    // The letter plus whole hex pairs gives an odd length. "E0A0B0C" decodes to letter E with
    // bytes 0x0A, 0x0B and 0x0C. An even length or any bad digit drops the whole line.
    if (text.empty() || text.size() % 2 != 1)
        return std::nullopt;
    ReceivedCommand command{CommandArgs{static_cast<char>(text[0]), {}}, true};
    for (size_t i = 1; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        command.args.bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return command;
}

std::vector<uint8_t> EncodeVigilnavAnswer(const std::vector<uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::vector<uint8_t> text;
    // An empty answer sends nothing, not even CR LF.
    if (bytes.empty())
        return text;
    text.reserve(bytes.size() * 2 + 2);
    for (const uint8_t b : bytes) {
        text.push_back(static_cast<uint8_t>(digits[b >> 4]));
        text.push_back(static_cast<uint8_t>(digits[b & 0x0F]));
    }
    text.push_back('\r');
    text.push_back('\n');
    return text;
}

} // namespace devicesim
