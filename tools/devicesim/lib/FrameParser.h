#pragma once

#include "CommandTable.h"

#include <optional>
#include <vector>

namespace devicesim {

// A command taken off the line. known is false for a Pelkor letter the table lacks.
struct ReceivedCommand {
    CommandArgs args;
    bool known = true;
};

// Pelkor byte framing: "*", a letter, then as many argument bytes as the table's layout says.
// Bytes outside a frame are ignored.
class PelkorFrameParser {
public:
    std::optional<ReceivedCommand> Feed(uint8_t byte, const CommandTable& table);
    bool InFrame() const { return stage != Stage::Idle; }
    void Reset();

private:
    enum class Stage { Idle, Letter, Arguments };
    Stage stage = Stage::Idle;
    CommandArgs current;
    size_t needed = 0;
    bool tailKnown = false;
    const CommandSpec* spec = nullptr;

    std::optional<ReceivedCommand> completeIfDone();
};

// Vigilnav text framing: "&", a letter, hex digit pairs, CR LF. Lines that do not decode are
// ignored, as are bytes before the "&".
class VigilnavFrameParser {
public:
    std::optional<ReceivedCommand> Feed(uint8_t byte);
    bool InFrame() const { return collecting; }
    void Reset();

private:
    bool collecting = false;
    std::vector<uint8_t> line;
};

// Upper-case hex pairs and CR LF, as the Vigilnav device answers.
std::vector<uint8_t> EncodeVigilnavAnswer(const std::vector<uint8_t>& bytes);

} // namespace devicesim
