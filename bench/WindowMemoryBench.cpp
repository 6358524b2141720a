// How much memory the window program holds, counting the browser engine's helper processes:
// idle, with a map shown in each of the two map dialogs (the personal positions, which the window
// keeps for the whole run, and the drive log), and after each has closed. A browser view and its
// page process go with the dialog that showed them; what stays after the first map is the engine
// itself (its GPU and network helpers).
//
// Memory is the proportional set size (shared pages split between the processes sharing them),
// summed over this process and every process below it, from /proc; the resident size is printed
// beside it. Runs offscreen against a local vendor stand-in; the environment is set here unless
// the caller set it.
#include "CamForm.h"
#include "HeadlessWindow.h"
#include "LoggerForm.h"
#include "MainUnit.h"
#include "MorningTrips.h"
#include "OfflineMap.h"
#include "RecordingSink.h"
#include "VendorFixture.h"

#include "app/UserSettings.h"
#include "database/RecordConversions.h"
#include "device/VigilnavPelkor.h"
#include "drivelog/LogListing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int GiveUpMs = 30000;
// After a page has loaded, or a dialog has closed, the engine settles this long before a figure
// is taken.
constexpr int SettleMs = 3000;

struct Memory {
    double pssMb = 0;
    double rssMb = 0;
    int processes = 0;
};

// "Key:   1234 kB" from a /proc file, in kB; 0 when missing.
double Field(const QString& path, const QByteArray& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

Memory Measure()
{
    // Parent of every process, from /proc/<pid>/stat (the field after the parenthesised name).
    std::multimap<qint64, qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            children.emplace(rest[1].toLongLong(), pid);
    }
    Memory memory;
    std::function<void(qint64)> add = [&](qint64 pid) {
        memory.pssMb += Field(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:") / 1024;
        memory.rssMb += Field(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:") / 1024;
        ++memory.processes;
        const auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it)
            add(it->second);
    };
    add(QCoreApplication::applicationPid());
    return memory;
}

void Print(const char* when, const Memory& memory)
{
    std::printf("%-34s %7.1f MB (resident %7.1f MB), %d processes\n", when, memory.pssMb, memory.rssMb,
                memory.processes);
}

void Serve(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves events until the view has loaded a page; false when it never does.
bool Loaded(QWebEngineView* view)
{
    bool done = false;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool) { done = true; });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < GiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done;
}

LogListing ThreeTrips(const QString& mapServer, const QString& caFile)
{
    LogListing listing;
    listing.IsPelkor = true;
    listing.MapServer = mapServer;
    listing.MapCaFile = caFile;
    listing.Trips = MorningTrips();
    GroupPlaces(listing);
    return listing;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessWindow();
    QApplication app(argc, argv);

    VendorFixture vendor;
    vendor.Serve(QStringLiteral("map.htm"), vendorsim::OfflineMapPage());
    const InstallationSettings installation = vendor.Installation();
    QTemporaryDir home;
    TMainForm window(installation, {.SettingsFile = home.filePath(QStringLiteral("PelkorLoader.ini"))});
    window.show();
    Serve(SettleMs);
    Print("idle", Measure());

    // The personal-position dialog over two positions, its map on the first.
    TVigilPelkor& device = *window.ab;
    device.WebServer = vendor.Url(QString());
    device.PersonalCamList = {KameraPosToFileRecord(KameraPos{57.70410f, 11.96840f, 50, 0x03}),
                              KameraPosToFileRecord(KameraPos{59.32930f, 18.06860f, 40, 0x08})};
    device.NumPC = 2;
    RecordingSink sink;
    TCamForm positions(window.Ini, sink, &window);
    // A known camera nearby, so the dialog needs no camera file from the server.
    const FileRecord known = KameraPosToFileRecord(KameraPos{57.70900f, 11.96840f, 70, 0x01});
    positions.db.LoadRecords(reinterpret_cast<const uint8_t*>(&known), sizeof known);
    positions.Prepare(device, {true, 50});
    positions.show();
    positions.UpdateMap();
    if (!Loaded(positions.WebBrowserMac1)) {
        std::fprintf(stderr, "the map page of the personal positions never loaded\n");
        return 1;
    }
    Serve(SettleMs);
    Print("personal positions, map shown", Measure());
    positions.reject();
    Serve(SettleMs);
    Print("personal positions, closed", Measure());

    {
        TLoggerForm log(ThreeTrips(vendor.Url(QString()), installation.CaFile), &window);
        log.show();
        if (!Loaded(log.WebBrowserMac1)) {
            std::fprintf(stderr, "the map page of the drive log never loaded\n");
            return 1;
        }
        Serve(SettleMs);
        Print("drive log, map shown", Measure());
    }
    Serve(SettleMs);
    Print("drive log, closed", Measure());
    return 0;
}
