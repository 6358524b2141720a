// The database work on the processor: CheckFlash and the trimming of a full 16 MiB Pelkor image
// (cameras, ISA points and index, speed data, toll stations, zones, firmware and sounds to be cut,
// the drive log at the top), as DownloadDatabase does it after unpacking.
#include "PelkorDemoImage.h"
#include "database/FlashImageCheck.h"
#include "database/ImageLayout.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t ImageSize = 16u << 20;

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

} // namespace

BENCHMARK(CheckAndTrim16MiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
