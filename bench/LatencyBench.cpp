// What an FTDI adapter's latency timer costs a database installation, and what lowering it wins.
//
// InstallBehindFtdi: the installation of a full database (6552 positions filling a 24FC512) on
// an emulated model-2 Vigilnav behind an FTDI adapter, with the emulator's link model on, which
// holds every answer that ends in a part USB packet for the adapter's latency timer. The
// catalogue and archive come from the stand-in server; only the installation itself (header
// read, 2048 page writes, read-back of 64 KiB) is timed. It runs twice: once with the timer put
// back to the adapter's 16 ms after the program opened the port, once as the program left it.
// Counters: "slow_s" and "fast_s" the two measured times, "speedup" slow_s / fast_s;
// "modelled_speedup" the same ratio of the modelled physical times, the most lowering the timer
// can win on this link (each page write also costs the chip's 5 ms write cycle and a turnaround,
// which no timer setting removes); "modelled_s" the modelled physical time of the fast run and
// "ratio" modelled_s / fast_s (aim: 0.8 or better; 1.0 would mean the program adds nothing to
// the link's own cost), "slow_ratio" the same for the slow run.
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "VendorFixture.h"
#include "ZipWriter.h"
#include "database/RecordConversions.h"
#include "net/HttpClient.h"
#include "serial/LowLatency.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int Positions = (65536 - 16) / 10;

QByteArray SwedishPositions()
{
    QByteArray records;
    for (int i = 0; i < Positions; ++i) {
        FileRecord r = KameraPosToFileRecord(KameraPos{55.5f + 0.0006f * float(i), 13.0f + 0.0003f * float(i), 70, 0x02});
        r.Flags = 0x01;
        std::memcpy(r.CountryCode, "SE", 3);
        records.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return records;
}

struct Run {
    double measured = 0;
    double modelled = 0;
};

// Attaches, downloads the database, sets the timer (when asked to) and times the installation.
std::optional<Run> Install(devicesim::DeviceEmulator& emulator, VendorFixture& vendor, std::optional<int> timerAfterOpen,
                           std::string& error)
{
    THttpClient http(vendor.Net());
    TVigilPelkor d(WithDeviceRoots(vendor.Installation(), emulator));
    d.Http = &http;
    d.WebServer = vendor.Server().WebServer();
    if (!d.Connect(false, true, true, true) || !d.DownloadDatabaseList(false, d.GetSerial())) {
        error = "attach or download: " + d.ErrorString.toStdString();
        return std::nullopt;
    }
    if (timerAfterOpen && !WriteLatencyTimer(emulator.LatencyTimerPath(), *timerAfterOpen)) {
        error = "cannot set the emulated latency timer";
        return std::nullopt;
    }
    emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).link.modelled = {}; });
    const auto start = std::chrono::steady_clock::now();
    const bool ok = d.InstallDatabase(0, false, 0);
    const double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    d.Disconnect();
    if (!ok) {
        error = "install: " + d.ErrorString.toStdString();
        return std::nullopt;
    }
    const auto modelled = emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Flash(s).link.modelled; });
    return Run{measured, std::chrono::duration<double>(modelled).count()};
}

void InstallBehindFtdi(benchmark::State& state)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), SwedishPositions()}}));

    devicesim::DeviceEmulator emulator({.family = devicesim::Family::Vigilnav, .adapter = AdapterKind::Ftdi});
    devicesim::DeviceProfile model2;
    model2.verHi = 1;
    model2.verLo = 5;
    model2.ftdiFlashPages = 2048;
    devicesim::ApplyProfile(emulator, model2);
    emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).link = devicesim::LinkModel::FtdiAdapter(); });

    Run slow, fast;
    for (auto _ : state) {
        std::string error;
        const std::optional<Run> left = Install(emulator, vendor, DefaultLatencyTimerMs, error);
        const std::optional<Run> lowered = left ? Install(emulator, vendor, std::nullopt, error) : std::nullopt;
        if (!lowered) {
            state.SkipWithError(error.c_str());
            return;
        }
        slow = *left;
        fast = *lowered;
    }
    state.counters["slow_s"] = slow.measured;
    state.counters["fast_s"] = fast.measured;
    state.counters["speedup"] = slow.measured / fast.measured;
    state.counters["modelled_speedup"] = slow.modelled / fast.modelled;
    state.counters["modelled_s"] = fast.modelled;
    state.counters["ratio"] = fast.modelled / fast.measured;
    state.counters["slow_ratio"] = slow.modelled / slow.measured;
}

} // namespace

BENCHMARK(InstallBehindFtdi)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
