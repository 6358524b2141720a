// The nearest-camera list over a camera file of 100 000 records spread over Sweden, the work done
// each time the personal-position dialog shows an entry once the file is here (goal: well under
// 20 ms a call).
#include "cameras/CameraCache.h"
#include "cameras/NearestCameras.h"
#include "database/RecordConversions.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int CameraCount = 100'000;

const CameraCache& Cache()
{
    static const CameraCache cache = [] {
        std::mt19937 random(12);
        std::uniform_real_distribution<float> lat(55.3f, 69.0f), lon(11.0f, 24.0f);
        std::vector<FileRecord> records;
        records.reserve(CameraCount);
        for (int i = 0; i < CameraCount; ++i)
            records.push_back(KameraPosToFileRecord(KameraPos{lat(random), lon(random), 70, 1}));
        CameraCache filled;
        filled.LoadRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size() * sizeof(FileRecord));
        return filled;
    }();
    return cache;
}

void UpdateNearestOn100000(benchmark::State& state)
{
    const CameraCache& cache = Cache();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> lat(55.5f, 68.5f), lon(11.5f, 23.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNearest(cache, lat(random), lon(random)));
    state.SetItemsProcessed(state.iterations() * CameraCount);
}

} // namespace

BENCHMARK(UpdateNearestOn100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
