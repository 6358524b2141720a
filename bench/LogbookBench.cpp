// Reading a drive log from a memory image, building its trips and grouping their ends into
// places, for logs of 10 000 to 100 000 records: the time should grow in step with the records.
// The archive on this computer: listing and totalling 100 000 kept records, and merging 10 000
// new ones into it.
#include "PelkorImageBuilder.h"

#include "device/EepromRules.h"
#include "device/VigilnavPelkor.h"
#include "drivelog/DriveLogArchive.h"
#include "drivelog/LogListing.h"
#include "drivelog/LogRecords.h"
#include "records/Pelkor.MapData.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr uint32_t FlashSize = 16u * 1024u * 1024u;
constexpr uint32_t LogStart = FlashSize - 4u * 1024u * 1024u;
const QDateTime Now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

struct Image {
    std::vector<uint8_t> flash;
    EEPROM_data ee{};
};

// A car driving between a few hundred places around Göteborg, a start and an end point per trip
// and now and then a toll-station passage; records a minute or more apart.
Image MakeImage(uint32_t records)
{
    Image image;
    // The area's capacity is the log's length, so reading every slot reads exactly the log.
    image.flash = PelkorImageBuilder().FixedArea(PelkorArea::Log, LogStart, FlashSize - 1, records).Build(FlashSize);
    std::mt19937 random(records);
    std::uniform_int_distribution<int> place(0, 400);
    std::uniform_int_distribution<int> toll(0, 9);
    const auto position = [](int p) { return POSITION{57.4f + 0.002f * float(p % 20) * 9.0f, 11.6f + 0.003f * float(p / 20) * 9.0f}; };
    QDateTime clock = Now.addSecs(-qint64(records) * 1500); // the log ends before now
    float meter = 1000.0f;
    POSITION here = position(0);
    std::vector<LogBook> log;
    const auto write = [&](uint8_t rec, uint8_t reason) {
        LogBook r{};
        r.Pos = here;
        const QDate d = clock.date();
        const QTime t = clock.time();
        r.Time = {uint8_t(d.year() - 2000), uint8_t(d.month()), uint8_t(d.day()), uint8_t(t.hour()), uint8_t(t.minute()), uint8_t(t.second())};
        r.Distance = meter;
        r.Rec = rec;
        r.Reason = reason;
        r.Driver = 1;
        r.TravelType = 1;
        log.push_back(r);
    };
    while (log.size() < records) {
        write(LogRec::Start, 9);
        if (toll(random) == 0 && log.size() + 2 < records) {
            meter += 5000.0f;
            clock = clock.addSecs(400);
            write(LogRec::Passage, 7);
        }
        here = position(place(random));
        meter += 40000.0f;
        clock = clock.addSecs(1800);
        write(LogRec::End, 3);
        clock = clock.addSecs(600);
    }
    log.resize(records);
    std::memcpy(image.flash.data() + LogStart, log.data(), log.size() * sizeof(LogBook));
    image.ee.LoggerCount = uint16_t(std::min<uint32_t>(records, 65535));
    image.ee.lat = here.lat;
    image.ee.lon = here.lon;
    image.ee.LogTrip = meter + 1000.0f;
    const QDate d = clock.date();
    image.ee.Year = uint8_t(d.year() - 2000);
    image.ee.Month = uint8_t(d.month());
    image.ee.Day = uint8_t(d.day());
    image.ee.Hour = uint8_t(clock.time().hour());
    image.ee.Minute = uint8_t(clock.time().minute());
    StampPelkorChecksums(image.ee._byte(), 2, 1, 512);
    return image;
}

void DownloadAndGroup(benchmark::State& state)
{
    const auto records = static_cast<uint32_t>(state.range(0));
    const Image image = MakeImage(records);
    TVigilPelkor ab;
    ab.IsPelkor = true;
    ab.IsLogger = true;
    ab.flashsize = FlashSize;
    ab.eepromsize = 512;
    ab.VerHi = 2;
    ab.VerLo = 1;
    ab.Pelkor_Type.config_lo.Data = 0x02;
    ab.Now = [] { return Now; };
    ab.Today = [] { return Now.date(); };
    // The record count field holds 16 bits; all slots are read for the larger logs.
    const bool includeAll = records > 65535;
    for (auto _ : state) {
        const int32_t trips = ab.DownloadLogger(includeAll, 1, image.flash.data(), image.ee._byte().data());
        LogListing listing;
        listing.Trips = ab.LogData;
        GroupPlaces(listing);
        benchmark::DoNotOptimize(trips);
        benchmark::DoNotOptimize(listing.PlaceListArray.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * records);
}

BENCHMARK(DownloadAndGroup)->Arg(10000)->Arg(30000)->Arg(65535)->Arg(100000)->Unit(benchmark::kMillisecond);

// The image's records as a listing hands them to the archive: the stored ones and the present state.
std::vector<LogBook> ListedRecords(const Image& image, uint32_t records)
{
    std::vector<LogBook> listed = RecordsFromBytes<LogBook>(
        std::span<const uint8_t>(image.flash).subspan(LogStart, size_t(records) * sizeof(LogBook)));
    LogBook present = listed.back();
    present.Rec = LogRec::End;
    listed.push_back(present);
    return listed;
}

// "log list" and "log totals" over an archive of 100 000 records: every trip read, completed,
// its places grouped and named from the archive, and the totals per year.
void ArchiveListAndTotal(benchmark::State& state)
{
    const auto records = static_cast<uint32_t>(state.range(0));
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("store.sqlite")));
    DriveLogArchive archive(store);
    QString error;
    ArchiveMerge merged;
    if (!archive.Ready(error) || !archive.MergePelkor(QStringLiteral("00000000000A0001"), ListedRecords(MakeImage(records), records), merged, error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        LogListing listing;
        archive.Listing(TripPeriod{}, listing, error);
        const std::vector<YearTotals> totals = TotalsPerYear(listing.Archived);
        benchmark::DoNotOptimize(totals.data());
    }
    state.counters["trips"] = merged.Trips;
    state.SetItemsProcessed(int64_t(state.iterations()) * records);
}

BENCHMARK(ArchiveListAndTotal)->Arg(100000)->Unit(benchmark::kMillisecond);

// One listing's 10 000 new records merged into a fresh archive, the trips rebuilt: one transaction.
void ArchiveMergeNew(benchmark::State& state)
{
    const auto records = static_cast<uint32_t>(state.range(0));
    const std::vector<LogBook> listed = ListedRecords(MakeImage(records), records);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<DriveLogArchive> archive;
    for (auto _ : state) {
        // A fresh archive each time, made and put away outside the measured time.
        state.PauseTiming();
        archive.reset();
        store.reset();
        dir = std::make_unique<QTemporaryDir>();
        store = std::make_unique<LocalStore>(dir->filePath(QStringLiteral("store.sqlite")));
        archive = std::make_unique<DriveLogArchive>(*store);
        QString error;
        archive->Ready(error);
        state.ResumeTiming();
        ArchiveMerge merged;
        if (!archive->MergePelkor(QStringLiteral("00000000000A0001"), listed, merged, error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(merged.Trips);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * records);
}

BENCHMARK(ArchiveMergeNew)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
