// The database work, two ways.
//
// CheckAndTrim16MiB: CheckFlash and the trimming of a full 16 MiB Pelkor image (cameras, ISA
// points and index, speed data, toll stations, zones, firmware and sounds to be cut, the drive
// log at the top), as DownloadDatabase does it after unpacking; processor only.
//
// Install16MiB: the whole installation of that image on an emulated 128 Mbit Pelkor behind the
// maker's interface, with the emulator's link model on: the catalogue from the stand-in server,
// the download and unpacking of the archive, the check and trimming, the reservation of 50
// personal slots, the settings memory and the programming. It runs in a child process of its own
// (this program started again with --install-child), so the peak memory reported is that of the
// installation alone. Counters: "ratio" is the modelled physical time of the flash commands
// divided by the measured time of the installation (1.0: the program adds nothing to the link's
// own cost); "net_ratio" the same with the time the emulator itself answered late taken out
// ("emulator_late_s", a busy machine's doing); "download_s" is the part of the measured time spent
// listing, fetching, unpacking, checking and trimming, and "device_ratio" the ratio over the rest,
// the time spent talking to the device (FlashBench shows where that rest goes: its "bare_ratio" is
// the ceiling this pseudo-terminal allows); "peak_MiB" is the child's peak resident memory, to be
// held under 3 x 16 + 40 MiB.
#include "DemoFolder.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "PelkorDemoImage.h"
#include "VendorFixture.h"
#include "ZipWriter.h"
#include "database/FlashImageCheck.h"
#include "database/ImageLayout.h"
#include "device/VigilnavPelkor.h"
#include "net/HttpClient.h"
#include "config/InstallationSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t ImageSize = 16u << 20;
const DemoPelkorUnit Unit128{0x00, 0x02, 0x06, 2, 1};
const char* const ChildFlag = "--install-child";

const std::vector<uint8_t>& FullImage()
{
    static const std::vector<uint8_t> image = GeneratePelkorImage(SpecFilling(ImageSize));
    return image;
}

std::array<bool, 256> RequiredAreas()
{
    std::array<bool, 256> required{};
    for (uint8_t area : DemoRequiredAreas())
        required[area] = true;
    return required;
}

void CheckAndTrim16MiB(benchmark::State& state)
{
    const std::vector<uint8_t>& source = FullImage();
    const auto required = RequiredAreas();
    std::vector<uint8_t> image(ImageSize);
    PelkorFlashMapState map;
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(image.data(), source.data(), ImageSize);
        state.ResumeTiming();
        if (!ParsePelkorFlashMap(image.data(), ImageSize, map, error)
            || !CheckPelkorImageAreas(image.data(), ImageSize, map, 0, error)
            || !TrimPelkorImage(image.data(), ImageSize, required, ImageSize, map, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(map.PelkorFlashFirstFree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageSize);
    state.counters["isa_points"] = map.PelkorFlashRecord.ISA.Records;
    state.counters["cameras"] = map.PelkorFlashRecord.Cam.Records;
}

// The peak resident memory of this process since its program started. The kernel keeps it per
// address space, which exec replaces, so unlike the resource usage of a child (which starts from
// its parent's size at the fork) it counts this program alone.
long PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The child: attach, then list, download and install, timing the last three.
int InstallChild(const QString& installationFile)
{
    const InstallationSettings settings = InstallationSettings::FromFile(installationFile);
    THttpClient http(NetOptions::FromInstallation(settings));
    TVigilPelkor d(settings);
    d.Http = &http;
    if (!d.Connect(true, false, false, true)) {
        std::fprintf(stderr, "attach: %s\n", qPrintable(d.ErrorString));
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool ok = d.DownloadDatabaseList(false, d.GetSerial()) && d.DownloadDatabase(0, 7);
    const auto downloaded = Clock::now();
    ok = ok && d.InstallDatabase(0, false, 50);
    const auto end = Clock::now();
    const uint32_t programmed = ok ? d.DatabaseList[0].TopAddress + 500 : 0;
    d.Disconnect();
    if (!ok) {
        std::fprintf(stderr, "install: %s\n", qPrintable(d.ErrorString));
        return 1;
    }
    std::printf("%.6f %.6f %u %ld\n", std::chrono::duration<double>(downloaded - start).count(),
                std::chrono::duration<double>(end - downloaded).count(), programmed, PeakResidentKiB());
    return 0;
}

// Starts this program again as the installing child and collects its output and exit status.
std::string RunChild(const QString& installation, int& status)
{
    const QByteArray path = installation.toLocal8Bit();
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "DatabaseBench", ChildFlag, path.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char chunk[256];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0)
        output.append(chunk, size_t(n));
    close(out[0]);
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        status = -1;
    return output;
}

void Install16MiB(benchmark::State& state)
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("pelkor.txt"), DemoPelkorTxt({Unit128}).toLatin1());
    const std::vector<uint8_t>& image = FullImage();
    vendor.Serve(QStringLiteral("pelkor/PelkorDB_128Mbit.zip"),
                 BuildZip({{QStringLiteral("PelkorDB_128Mbit.bin"),
                            QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()))}}));

    devicesim::DeviceEmulator emulator;
    devicesim::DeviceProfile profile;
    profile.configLo = Unit128.ConfigLo;
    profile.softwareConfig = Unit128.SoftwareConfig;
    devicesim::ApplyProfile(emulator, profile);
    emulator.WithState([](devicesim::DeviceState& s) { devicesim::Flash(s).link = devicesim::LinkModel::MakersInterface(); });

    QTemporaryDir dir;
    const QString installation = dir.filePath(QStringLiteral("installation.ini"));
    QFile file(installation);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write((vendor.Server().InstallationIni() + emulator.InstallationIni()).toUtf8()) <= 0) {
        state.SkipWithError("cannot write the installation file");
        return;
    }
    file.close();

    double modelled = 0, measured = 0, fetched = 0, peakMiB = 0, programmed = 0, late = 0;
    for (auto _ : state) {
        emulator.WithState([](devicesim::DeviceState& s) {
            devicesim::Flash(s).link.modelled = {};
            devicesim::Flash(s).link.late = {};
        });
        int status = 0;
        const std::string output = RunChild(installation, status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the installation failed");
            return;
        }
        double fetch = 0, install = 0;
        unsigned bytes = 0;
        long peakKiB = 0;
        if (std::sscanf(output.c_str(), "%lf %lf %u %ld", &fetch, &install, &bytes, &peakKiB) != 4 || peakKiB <= 0) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        measured += fetch + install;
        fetched += fetch;
        programmed = bytes;
        peakMiB = std::max(peakMiB, peakKiB / 1024.0);
        const auto [link, emulatorLate] = emulator.WithState([](devicesim::DeviceState& s) {
            const auto seconds = [](std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); };
            return std::pair{seconds(devicesim::Flash(s).link.modelled), seconds(devicesim::Flash(s).link.late)};
        });
        modelled += link;
        late += emulatorLate;
    }
    state.counters["modelled_s"] = modelled / double(state.iterations());
    state.counters["measured_s"] = measured / double(state.iterations());
    state.counters["download_s"] = fetched / double(state.iterations());
    state.counters["ratio"] = modelled / measured;
    state.counters["emulator_late_s"] = late / double(state.iterations());
    state.counters["net_ratio"] = modelled / (measured - late);
    state.counters["device_ratio"] = modelled / (measured - fetched);
    state.counters["peak_MiB"] = peakMiB;
    state.counters["programmed_MiB"] = programmed / 1048576.0;
}

} // namespace

BENCHMARK(CheckAndTrim16MiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Install16MiB)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], ChildFlag) == 0)
        return InstallChild(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
