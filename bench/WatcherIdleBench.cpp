// What the device watcher costs while nothing happens: it runs for the whole life of the program,
// so its idle passes (one about every 100 ms) must stay cheap.
//
// Three cases, each idle for 10 s after the watcher has settled:
//   no_device   the adapter search points at an empty sysfs tty class and dev folder (a machine
//               with nothing plugged in);
//   attached    an emulated device that the watcher has attached and identified, which it then
//               only checks is still there;
//   no_folders  the two folders do not exist, so nothing can be watched and the watcher falls
//               back to looking every 100 ms.
// The emulator runs in this process, so the process CPU time would count its threads too. The
// figure that matters is the watcher thread's own CPU clock, read through pthread_getcpuclockid on
// the thread the watcher reads the window's state from (it does so at the start of every pass).
// The process CPU time over the same window is printed alongside, as an upper bound.
// Aim: under 0.05 % of one core for the watcher thread.
#include "EmulatorFixture.h"
#include "app/ConnectionManager.h"
#include "device/VigilnavPelkor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto Idle = 10s;

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A window whose user-interface thread is the benchmark's main thread. It waits on a condition
// variable rather than polling, so serving costs nothing while the watcher is idle, and it notes
// the thread that reads the state, which is the watcher's.
class BenchWindow : public ConnectionWindow {
public:
    explicit BenchWindow(TVigilPelkor& device)
        : ab(device)
    {
    }

    DeviceStatusEnum DeviceStatus() const override
    {
        if (!watcherKnown.load(std::memory_order_acquire)) {
            watcher = pthread_self();
            watcherKnown.store(true, std::memory_order_release);
        }
        return status.load();
    }
    void SearchingHandler() override {}
    void Connected() override
    {
        ab.Disconnect();
        status = DeviceStatusEnum::Attached;
    }
    void NotConnected() override { status = DeviceStatusEnum::Disconnected; }
    void RemovedHandler() override { status = DeviceStatusEnum::Disconnected; }
    void PostToUI(std::function<void()> action) override
    {
        {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(action));
        }
        wake.notify_all();
    }
    bool IsUiThread() const override { return std::this_thread::get_id() == uiThread; }

    // Serves posted actions until `until` passes.
    void ServeUntil(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!wake.wait_until(lock, until, [this] { return !posted.empty(); }))
                return;
            auto action = std::move(posted.front());
            posted.pop_front();
            lock.unlock();
            action();
            lock.lock();
        }
    }
    // Serves until the state is `wanted` (or a generous while passed).
    bool ServeUntilStatus(DeviceStatusEnum wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (status.load() != wanted && std::chrono::steady_clock::now() < deadline)
            ServeUntil(std::min(deadline, std::chrono::steady_clock::now() + 10ms));
        return status.load() == wanted;
    }

    std::optional<clockid_t> WatcherClock() const
    {
        if (!watcherKnown.load(std::memory_order_acquire))
            return std::nullopt;
        clockid_t clock{};
        if (pthread_getcpuclockid(watcher, &clock) != 0)
            return std::nullopt;
        return clock;
    }

    std::atomic<DeviceStatusEnum> status{DeviceStatusEnum::Unknown};

private:
    TVigilPelkor& ab;
    std::thread::id uiThread = std::this_thread::get_id();
    mutable pthread_t watcher{};
    mutable std::atomic<bool> watcherKnown{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
};

// Lets the watcher settle in `settled`, then measures 10 s of idle passes.
bool Measure(const char* name, TVigilPelkor& device, DeviceStatusEnum settled)
{
    BenchWindow window(device);
    ConnectionManager watcher(device, window);
    if (!window.ServeUntilStatus(settled)) {
        std::fprintf(stderr, "%s: the watcher did not reach the expected state\n", name);
        return false;
    }
    // One more pass so the hand-over that settled it is behind us.
    window.ServeUntil(std::chrono::steady_clock::now() + 2 * std::chrono::milliseconds(ConnectionManager::PassIntervalMs));
    const std::optional<clockid_t> clock = window.WatcherClock();
    if (!clock) {
        std::fprintf(stderr, "%s: no CPU clock for the watcher thread\n", name);
        return false;
    }

    const double wall0 = Seconds(CLOCK_MONOTONIC);
    const double thread0 = Seconds(*clock);
    const double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    window.ServeUntil(std::chrono::steady_clock::now() + Idle);
    const double thread1 = Seconds(*clock);
    const double process1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
    const bool stillThere = window.status.load() == settled;
    watcher.Stop();

    const double threadPct = 100.0 * (thread1 - thread0) / wall;
    const double processPct = 100.0 * (process1 - process0) / wall;
    std::printf("%-11s wall %.2f s  watcher thread %.3f ms CPU = %.4f %% of one core (aim < 0.05 %%)  "
                "whole process %.3f ms = %.4f %%%s\n",
                name, wall, (thread1 - thread0) * 1e3, threadPct, (process1 - process0) * 1e3, processPct,
                stillThere ? "" : "  [state changed during the idle period]");
    std::fflush(stdout);
    return stillThere;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;
    for (const bool folders : {true, false}) {
        QTemporaryDir machine;
        InstallationSettings installation;
        installation.SysfsRoot = machine.filePath(QStringLiteral("sys"));
        installation.DevRoot = machine.filePath(QStringLiteral("dev"));
        if (folders && !(QDir().mkpath(installation.SysfsRoot + QStringLiteral("/class/tty")) && QDir().mkpath(installation.DevRoot)))
            return 1;
        // As on a machine that has been running a while: nothing changed in the folders lately.
        const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        for (const QString& folder : {installation.SysfsRoot + QStringLiteral("/class/tty"), installation.DevRoot})
            utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), anHourAgo, 0);
        TVigilPelkor device(installation);
        ok = Measure(folders ? "no_device" : "no_folders", device, DeviceStatusEnum::Disconnected) && ok;
    }
    {
        EmulatedDevice dev;
        ok = Measure("attached", *dev.device, DeviceStatusEnum::Attached) && ok;
    }
    return ok ? 0 : 1;
}
