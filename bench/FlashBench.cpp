// Throughput of ReadFlash and ProgramFlash (block checksums on) over 8 MiB of a 128 Mbit Pelkor
// on the emulator, with the emulator's link model on: every command takes as long as its bytes,
// one turnaround and, for a write, one page program take on the modelled USB link. The counter
// "ratio" is the modelled physical time divided by the measured time: 1.0 would mean the program
// adds nothing to what the link itself costs. On a busy machine the emulator's own thread answers
// late at times; "emulator_late_s" is how late in all, and "net_ratio" the ratio with that time
// taken out of the measured time.
//
// Where the rest goes: after each transfer the same commands are exchanged once more by a bare
// loop that makes only the system calls an exchange cannot do without (one write of the command,
// then waits and reads until the whole answer is in) and looks at nothing. No program can beat it
// on this pseudo-terminal, so "bare_ratio" is the ceiling for "ratio"; "program_s" is the time the
// program takes beyond the bare loop (framing, the protocol's flush and drain calls, checks,
// progress), and "transport_s" what the bare loop itself takes beyond the modelled link and the
// emulator's lateness: the kernel carrying each command and answer across the pseudo-terminal and
// waking the reader on the other side, which a real adapter does not add to its modelled
// turnaround.
//
// ProgramFlashInstantAnswers runs the same write with the link model off, so the emulator answers
// as soon as a command has arrived: what is left is the host's own cost per block. "us_per_block"
// is the wall time per 4096-byte block (both sides of the pseudo-terminal and their wake-ups),
// "cpu_us_per_block" the calling thread's own processor time per block; the "bare_" figures are
// the same for the bare loop.
#include "EmulatorFixture.h"
#include "FlashMemory.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr uint32_t Bytes = 8u << 20;
constexpr uint16_t PageSize = 4096;
constexpr uint32_t Pages = 4096;

struct LinkedPelkor {
    EmulatedDevice dev;
    TVigilPelkor& d = *dev.device;

    explicit LinkedPelkor(bool linkModel = true)
    {
        dev.emulator.WithState([linkModel](devicesim::DeviceState& s) {
            devicesim::SetFlashGeometry(s, PageSize, Pages);
            if (linkModel)
                devicesim::Flash(s).link = devicesim::LinkModel::MakersInterface();
        });
        dev.Open();
        dev.EnterCommandMode();
        d.IsConnected = true;
        d.IsPelkor = true;
        d.IsFlashChecksum = true;
        d.pagesize = PageSize;
        d.pages = Pages;
        d.flashsize = uint32_t(PageSize) * Pages;
    }

    // The modelled link time and the emulator's own lateness since the last call.
    std::pair<double, double> TakeModelled()
    {
        return dev.emulator.WithState([](devicesim::DeviceState& s) {
            devicesim::LinkModel& link = devicesim::Flash(s).link;
            const auto seconds = [](std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); };
            return std::pair{seconds(std::exchange(link.modelled, {})), seconds(std::exchange(link.late, {}))};
        });
    }
};

// The bare loop: every block's command, then its block checksum command, each written at once
// and answered in full before the next, on the port's own descriptor.
class BareLine {
public:
    explicit BareLine(int descriptor)
        : fd(descriptor)
    {
    }

    bool Transfer(bool program, uint32_t from, uint32_t count, const uint8_t* data)
    {
        for (uint32_t address = from; address < from + count; address += PageSize) {
            const bool done = program ? Exchange(Command('d', address, data + address), 1)
                                      : Exchange(Command('e', address), PageSize + 1u);
            if (!done || !Exchange(Command('s', address), 2))
                return false;
        }
        return true;
    }

private:
    std::span<const uint8_t> Command(char letter, uint32_t address, const uint8_t* data = nullptr)
    {
        size_t length = 0;
        frame[length++] = '*';
        frame[length++] = uint8_t(letter);
        for (uint32_t field : {address, uint32_t(PageSize)})
            for (int shift = 0; shift < 24; shift += 8)
                frame[length++] = uint8_t(field >> shift);
        if (data != nullptr) {
            std::memcpy(frame.data() + length, data, PageSize);
            length += PageSize;
        }
        return {frame.data(), length};
    }

    bool Wait(short events) const
    {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, 1000) == 1;
    }

    bool Exchange(std::span<const uint8_t> command, size_t answer)
    {
        for (size_t sent = 0; sent < command.size();) {
            const ssize_t n = ::write(fd, command.data() + sent, command.size() - sent);
            if (n > 0)
                sent += size_t(n);
            else if (!Wait(POLLOUT))
                return false;
        }
        for (size_t got = 0; got < answer;) {
            if (!Wait(POLLIN))
                return false;
            const ssize_t n = ::read(fd, reply.data() + got, reply.size() - got);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    int fd;
    std::array<uint8_t, 2 * PageSize> frame{};
    std::array<uint8_t, 2 * PageSize> reply{};
};

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// What one transfer took: wall and processor time of the calling thread, and from the emulator
// the modelled link time and its own lateness.
struct Taken {
    double wall = 0, cpu = 0, modelled = 0, late = 0;

    Taken& operator+=(const Taken& t)
    {
        wall += t.wall;
        cpu += t.cpu;
        modelled += t.modelled;
        late += t.late;
        return *this;
    }
};

template <class Transfer>
bool Time(LinkedPelkor& rig, Transfer transfer, Taken& taken)
{
    rig.TakeModelled();
    const double cpu0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!transfer())
        return false;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadCpuSeconds() - cpu0;
    const auto [link, emulatorLate] = rig.TakeModelled();
    taken += Taken{wall, cpu, link, emulatorLate};
    return true;
}

std::vector<uint8_t> Pattern(unsigned step)
{
    std::vector<uint8_t> buffer(Bytes);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i * step + i / PageSize);
    return buffer;
}

// The program's transfer and the bare loop's, both timed, every iteration. They take turns a
// slice at a time, so that a machine getting busier or quieter in the middle of a run weighs on
// both alike. The benchmark's own time is the program's.
constexpr uint32_t Slice = 1u << 20;

void RunBoth(benchmark::State& state, LinkedPelkor& rig, bool program, const std::vector<uint8_t>& data,
             Taken& byProgram, Taken& bare)
{
    std::vector<uint8_t> buffer = data;
    BareLine line(rig.d.Port->handle);
    for (auto _ : state) {
        const double before = byProgram.wall;
        for (uint32_t from = 0; from < Bytes; from += Slice) {
            const auto transfer = [&] {
                return program ? rig.d.ProgramFlash(int32_t(from), int32_t(Slice), buffer.data() + from, false)
                               : rig.d.ReadFlash(from, Slice, buffer.data() + from);
            };
            if (!Time(rig, transfer, byProgram)) {
                state.SkipWithError(rig.d.ErrorString.toStdString().c_str());
                return;
            }
            if (!Time(rig, [&] { return line.Transfer(program, from, Slice, data.data()); }, bare)) {
                state.SkipWithError("the bare loop lost the emulator");
                return;
            }
        }
        state.SetIterationTime(byProgram.wall - before);
    }
}

void OnTheModelledLink(benchmark::State& state, bool program)
{
    LinkedPelkor rig;
    Taken byProgram, bare;
    RunBoth(state, rig, program, Pattern(13), byProgram, bare);
    const double n = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes);
    state.counters["modelled_s"] = byProgram.modelled / n;
    state.counters["ratio"] = byProgram.modelled / byProgram.wall;
    state.counters["emulator_late_s"] = byProgram.late / n;
    state.counters["net_ratio"] = byProgram.modelled / (byProgram.wall - byProgram.late);
    state.counters["bare_ratio"] = bare.modelled / bare.wall;
    state.counters["program_s"] = (byProgram.wall - bare.wall) / n;
    state.counters["transport_s"] = (bare.wall - bare.modelled - bare.late) / n;
}

void ReadFlash8MiB(benchmark::State& state)
{
    OnTheModelledLink(state, false);
}

void ProgramFlash8MiB(benchmark::State& state)
{
    OnTheModelledLink(state, true);
}

void ProgramFlashInstantAnswers(benchmark::State& state)
{
    LinkedPelkor rig(false);
    Taken byProgram, bare;
    RunBoth(state, rig, true, Pattern(7), byProgram, bare);
    const double blocks = double(state.iterations()) * (Bytes / PageSize);
    state.counters["us_per_block"] = byProgram.wall * 1e6 / blocks;
    state.counters["cpu_us_per_block"] = byProgram.cpu * 1e6 / blocks;
    state.counters["bare_us_per_block"] = bare.wall * 1e6 / blocks;
    state.counters["bare_cpu_us_per_block"] = bare.cpu * 1e6 / blocks;
}

} // namespace

BENCHMARK(ReadFlash8MiB)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(ProgramFlash8MiB)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(ProgramFlashInstantAnswers)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
