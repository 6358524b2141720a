#include "AdapterLatency.h"
#include "CommandTable.h"
#include "FlashMemory.h"

#include <algorithm>
#include <thread>

// The flash commands of both families: Pelkor "*d" (program), "*e" (read), "*s" (block checksum);
// Vigilnav "&E" (set address), "&F" (read next block), "&G" (program), "&H" (set block size).
// Each applies the planned faults of FlashMemory and, with the link model on, holds its answer
// until the exchange would be over on the modelled wire and in the adapter, counted from the
// arrival of the command's first byte.
namespace devicesim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t FlashTimeoutBit = 0x01;
constexpr uint8_t FlashWriteErrorBit = 0x02;
constexpr uint32_t VigilnavReadBlock = 1024;
constexpr uint8_t VigilnavRefused = 0x01;

size_t pelkorRequestWire(const CommandArgs& args)
{
    return 2 + args.bytes.size();
}

size_t vigilnavWire(size_t bytes)
{
    return 2 * bytes + 2;
}

size_t vigilnavRequestWire(const CommandArgs& args)
{
    return 2 + vigilnavWire(args.bytes.size());
}

// A sleeping thread wakes a little late, and on a busy machine later still; the last stretch is
// waited out on the processor, without giving it up (a yielding thread may not get it back for a
// whole time slice), so that answers leave when the modelled link would deliver them.
void waitUntil(Clock::time_point deadline)
{
    constexpr auto Spin = std::chrono::microseconds(500);
    if (deadline - Clock::now() > Spin)
        std::this_thread::sleep_until(deadline - Spin);
    while (Clock::now() < deadline) {
    }
}

void pace(DeviceState& state, FlashMemory& flash, size_t requestWire, size_t answerWire, int pagePrograms)
{
    LinkModel& link = flash.link;
    if (!link.enabled)
        return;
    const auto onWire = std::chrono::nanoseconds(int64_t(double(requestWire + answerWire) * 1e9 / link.bytesPerSecond));
    const auto modelled = onWire + link.turnaround + pagePrograms * link.pageProgram + AnswerHold(state, answerWire);
    link.modelled += modelled;
    const auto due = state.commandBegan + modelled;
    waitUntil(due);
    link.late += std::max(Clock::duration::zero(), Clock::now() - due);
}

uint8_t readByte(const FlashMemory& flash, uint32_t address)
{
    const uint8_t stored = flash.At(address);
    const bool flipped = flash.faults.flipAddress >= 0 && uint32_t(flash.faults.flipAddress) == address % flash.Size();
    return flipped ? uint8_t(stored ^ (1u << flash.faults.flipBit)) : stored;
}

std::vector<uint8_t> readBytes(const FlashMemory& flash, uint32_t address, uint32_t count)
{
    std::vector<uint8_t> data(count);
    for (uint32_t i = 0; i < count; ++i)
        data[i] = readByte(flash, address + i);
    return data;
}

void writeBytes(FlashMemory& flash, uint32_t address, std::span<const uint8_t> data)
{
    for (size_t i = 0; i < data.size(); ++i)
        flash.Store(address + uint32_t(i), data[i]);
}

// The flags a planned refusal of this block's program command gives, 0 when none is left.
uint8_t takeRefusal(FlashMemory& flash, uint32_t address)
{
    auto& refusals = flash.faults.refusedPrograms;
    const auto found = std::find_if(refusals.begin(), refusals.end(),
                                    [address](const auto& r) { return r.address == address && r.times > 0; });
    if (found == refusals.end())
        return 0;
    --found->times;
    return found->flags;
}

bool takeWrongChecksum(FlashMemory& flash, uint32_t address)
{
    auto& wrong = flash.faults.wrongChecksums;
    const auto found = std::find_if(wrong.begin(), wrong.end(),
                                    [address](const auto& w) { return w.address == address && w.times > 0; });
    if (found == wrong.end())
        return false;
    --found->times;
    return true;
}

uint32_t pelkorCount(const CommandArgs& header)
{
    return header.Le24(3);
}

const CommandRegistration pelkorProgram(
    Family::Pelkor, 'd', ArgLayout::HeaderThenTail(6, [](const CommandArgs& h) { return size_t(pelkorCount(h)); }),
    [](DeviceState& state, const CommandArgs& args) {
        FlashMemory& flash = Flash(state);
        const uint32_t address = args.Le24(0);
        const auto data = args.From(6);
        const uint8_t flags = takeRefusal(flash, address);
        if (!(flags & FlashTimeoutBit))
            writeBytes(flash, address, data);
        if ((flags & FlashWriteErrorBit) && !data.empty())
            flash.Store(address, uint8_t(data[0] ^ 0x01));
        ++flash.programmedBlocks;
        Answer answer = Answer::Ack();
        if (flags != 0) {
            state.errorFlags = flags;
            answer = Answer::Nak();
        }
        pace(state, flash, pelkorRequestWire(args), answer.bytes.size(), 1);
        return answer;
    });

const CommandRegistration pelkorRead(Family::Pelkor, 'e', ArgLayout::Fixed(6), [](DeviceState& state, const CommandArgs& args) {
    FlashMemory& flash = Flash(state);
    Answer answer = Answer::Ack(readBytes(flash, args.Le24(0), pelkorCount(args)));
    pace(state, flash, pelkorRequestWire(args), answer.bytes.size(), 0);
    return answer;
});

const CommandRegistration pelkorChecksum(Family::Pelkor, 's', ArgLayout::Fixed(6), [](DeviceState& state, const CommandArgs& args) {
    FlashMemory& flash = Flash(state);
    const uint32_t address = args.Le24(0);
    uint8_t sum = 0xAA;
    for (uint32_t i = 0; i < pelkorCount(args); ++i)
        sum ^= flash.At(address + i);
    if (takeWrongChecksum(flash, address))
        sum = uint8_t(~sum);
    Answer answer = Answer::Ack({sum});
    pace(state, flash, pelkorRequestWire(args), answer.bytes.size(), 0);
    return answer;
});

const CommandRegistration vigilnavSetAddress(Family::Vigilnav, 'E', ArgLayout::None(), [](DeviceState& state, const CommandArgs& args) {
    FlashMemory& flash = Flash(state);
    if (args.bytes.size() != 3)
        return Answer::Data({VigilnavRefused});
    flash.vigilnavAddress = args.Be24(0);
    pace(state, flash, vigilnavRequestWire(args), vigilnavWire(1), 0);
    return Answer::Data({0});
});

const CommandRegistration vigilnavReadNext(Family::Vigilnav, 'F', ArgLayout::None(), [](DeviceState& state, const CommandArgs& args) {
    FlashMemory& flash = Flash(state);
    std::vector<uint8_t> data = readBytes(flash, flash.vigilnavAddress, VigilnavReadBlock);
    data.push_back(0);
    flash.vigilnavAddress += VigilnavReadBlock;
    pace(state, flash, vigilnavRequestWire(args), vigilnavWire(data.size()), 0);
    return Answer::Data(std::move(data));
});

// Behind the maker's interface the block written must have the size last set with "&H"; the
// older units behind an FTDI adapter know no block size and take what they are given.
const CommandRegistration vigilnavProgram(Family::Vigilnav, 'G', ArgLayout::None(), [](DeviceState& state, const CommandArgs& args) {
    FlashMemory& flash = Flash(state);
    const auto data = args.From(3);
    uint8_t status = 0;
    if (args.bytes.size() < 3 || data.empty() || data.size() > flash.pagesize)
        status = VigilnavRefused;
    else if (state.adapter != AdapterKind::Ftdi && int64_t(data.size()) != flash.vigilnavBlockSize)
        status = VigilnavRefused;
    else
        status = takeRefusal(flash, args.Be24(0));
    if (status == 0)
        writeBytes(flash, args.Be24(0), data);
    ++flash.programmedBlocks;
    pace(state, flash, vigilnavRequestWire(args), vigilnavWire(1), 1);
    return Answer::Data({status});
});

const CommandRegistration vigilnavBlockSize(Family::Vigilnav, 'H', ArgLayout::None(), [](DeviceState& state, const CommandArgs& args) {
    FlashMemory& flash = Flash(state);
    if (state.adapter == AdapterKind::Ftdi)
        return Answer::None();
    if (args.bytes.size() != 2)
        return Answer::Data({VigilnavRefused});
    flash.vigilnavBlockSize = args.Be16(0);
    pace(state, flash, vigilnavRequestWire(args), vigilnavWire(1), 0);
    return Answer::Data({0});
});

} // namespace
} // namespace devicesim
