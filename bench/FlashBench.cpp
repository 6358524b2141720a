// Throughput of ReadFlash and ProgramFlash (block checksums on) over 8 MiB of a 128 Mbit Pelkor
// on the emulator, with the emulator's link model on: every command takes as long as its bytes,
// one turnaround and, for a write, one page program take on the modelled USB link. The counter
// "ratio" is the modelled physical time divided by the measured time: 1.0 would mean the program
// adds nothing to what the link itself costs. On a busy machine the emulator's own thread answers
// late at times; "emulator_late_s" is how late in all, and "net_ratio" the ratio with that time
// taken out of the measured time.
//
// ProgramFlashInstantAnswers runs the same write with the link model off, so the emulator answers
// as soon as a command has arrived: what is left is the host's own cost per block. "us_per_block"
// is the wall time per 4096-byte block (both sides of the pseudo-terminal and their wake-ups),
// "cpu_us_per_block" the calling thread's own processor time per block.
#include "EmulatorFixture.h"
#include "FlashMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

#include <time.h>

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

template <class Transfer>
void run(benchmark::State& state, Transfer transfer)
{
    LinkedPelkor rig;
    std::vector<uint8_t> buffer(Bytes);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i * 13 + i / 4096);
    double modelled = 0;
    double measured = 0;
    double late = 0;
    for (auto _ : state) {
        rig.TakeModelled();
        const auto start = std::chrono::steady_clock::now();
        if (!transfer(rig.d, buffer.data())) {
            state.SkipWithError(rig.d.ErrorString.toStdString().c_str());
            return;
        }
        measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto [link, emulatorLate] = rig.TakeModelled();
        modelled += link;
        late += emulatorLate;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes);
    state.counters["modelled_s"] = modelled / double(state.iterations());
    state.counters["ratio"] = modelled / measured;
    state.counters["emulator_late_s"] = late / double(state.iterations());
    state.counters["net_ratio"] = modelled / (measured - late);
}

void ReadFlash8MiB(benchmark::State& state)
{
    run(state, [](TVigilPelkor& d, uint8_t* buffer) { return d.ReadFlash(0, Bytes, buffer); });
}

void ProgramFlash8MiB(benchmark::State& state)
{
    run(state, [](TVigilPelkor& d, uint8_t* buffer) { return d.ProgramFlash(0, Bytes, buffer, false); });
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void ProgramFlashInstantAnswers(benchmark::State& state)
{
    LinkedPelkor rig(false);
    std::vector<uint8_t> buffer(Bytes);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i * 7 + i / 4096);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!rig.d.ProgramFlash(0, Bytes, buffer.data(), false)) {
            state.SkipWithError(rig.d.ErrorString.toStdString().c_str());
            return;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ThreadCpuSeconds() - cpu0;
    }
    const double blocks = double(state.iterations()) * (Bytes / PageSize);
    state.counters["us_per_block"] = wall * 1e6 / blocks;
    state.counters["cpu_us_per_block"] = cpu * 1e6 / blocks;
}

} // namespace

BENCHMARK(ReadFlash8MiB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ProgramFlash8MiB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ProgramFlashInstantAnswers)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
