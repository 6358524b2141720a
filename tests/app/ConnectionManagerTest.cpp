#include "EmulatorFixture.h"

#include "app/ConnectionManager.h"
#include "device/VigilnavPelkor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A window whose user-interface thread is the test's own: posted actions wait in a queue until the
// test serves them, so a test decides exactly when a hand-over may run. The handlers keep the
// state as the main window does and record what ran.
class QueuedWindow : public ConnectionWindow {
public:
    explicit QueuedWindow(TVigilPelkor& device)
        : ab(device)
    {
    }

    DeviceStatusEnum DeviceStatus() const override { return status; }
    void SearchingHandler() override { events.push_back("söker"); }
    void Connected() override
    {
        events.push_back("ansluten");
        ab.Disconnect();
        status = DeviceStatusEnum::Attached;
    }
    void NotConnected() override
    {
        events.push_back("ej ansluten");
        status = DeviceStatusEnum::Disconnected;
    }
    void RemovedHandler() override
    {
        events.push_back("frånkopplad");
        status = DeviceStatusEnum::Disconnected;
    }
    void PostToUI(std::function<void()> action) override
    {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(action));
    }
    bool IsUiThread() const override { return std::this_thread::get_id() == uiThread; }

    size_t Waiting()
    {
        std::lock_guard lock(mutex);
        return posted.size();
    }
    // Serves posted actions until `events` holds `count` entries (or a generous while passed).
    bool ServeUntil(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (!ServeOne())
                std::this_thread::sleep_for(1ms);
        }
        return events.size() >= count;
    }
    // Serves whatever comes during a few watcher passes.
    void ServeForPasses(int passes)
    {
        const auto end = std::chrono::steady_clock::now() + passes * std::chrono::milliseconds(ConnectionManager::PassIntervalMs);
        while (std::chrono::steady_clock::now() < end) {
            if (!ServeOne())
                std::this_thread::sleep_for(1ms);
        }
    }

    std::vector<std::string> events;
    DeviceStatusEnum status = DeviceStatusEnum::Unknown;

private:
    bool ServeOne()
    {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex);
            if (posted.empty())
                return false;
            action = std::move(posted.front());
            posted.pop_front();
        }
        action();
        return true;
    }

    TVigilPelkor& ab;
    std::thread::id uiThread = std::this_thread::get_id();
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
};

using Events = std::vector<std::string>;

TEST(ConnectionManager, StopOnTheUserInterfaceThreadServesTheHandOverTheWatcherWaitsOn)
{
    // No adapter anywhere: the first pass hands over "searching", then "not connected".
    QTemporaryDir nowhere;
    InstallationSettings installation;
    installation.SysfsRoot = nowhere.filePath(QStringLiteral("sys"));
    installation.DevRoot = nowhere.filePath(QStringLiteral("dev"));
    TVigilPelkor ab(installation);
    QueuedWindow window(ab);
    ConnectionManager watcher(ab, window);

    // The watcher now waits for its first hand-over, which nobody has served.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The watcher says it waits just before its hand-over is posted: wait for both.
    while (!(watcher.WaitingForHandOver() && window.Waiting() == 1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(watcher.WaitingForHandOver());
    ASSERT_EQ(window.Waiting(), 1u);
    ASSERT_TRUE(window.events.empty());

    watcher.Stop(); // returns only because it serves the hand-overs itself
    EXPECT_EQ(window.events, (Events{"söker", "ej ansluten"}));
    EXPECT_EQ(window.status, DeviceStatusEnum::Disconnected);
    // The serve actions posted meanwhile find nothing left to do.
    window.ServeForPasses(1);
    EXPECT_EQ(window.events.size(), 2u);
}

TEST(ConnectionManager, PlugUnplugAndReplugOfAPelkor)
{
    EmulatedDevice dev;
    QueuedWindow window(*dev.device);
    {
        ConnectionManager watcher(*dev.device, window);
        ASSERT_TRUE(window.ServeUntil(2));
        EXPECT_EQ(window.events, (Events{"söker", "ansluten"}));
        EXPECT_TRUE(dev.device->IsPelkor);
        EXPECT_FALSE(dev.device->IsConnected); // the handler detached

        window.ServeForPasses(3); // present on the same path: nothing happens
        EXPECT_EQ(window.events.size(), 2u);

        dev.emulator.Unplug();
        ASSERT_TRUE(window.ServeUntil(3));
        EXPECT_EQ(window.events.back(), "frånkopplad");
        window.ServeForPasses(3); // absent: no searching
        EXPECT_EQ(window.events.size(), 3u);
    }
    // The state survives a new watcher.
    dev.emulator.Replug();
    ConnectionManager watcher(*dev.device, window);
    ASSERT_TRUE(window.ServeUntil(5));
    EXPECT_EQ(window.events, (Events{"söker", "ansluten", "frånkopplad", "söker", "ansluten"}));
    watcher.Stop();
}

TEST(ConnectionManager, AnFtdiAdapterWithoutAnOlderVigilnavIsSearchedOnceUntilReplugged)
{
    EmulatedDevice dev({.family = devicesim::Family::Pelkor, .adapter = AdapterKind::Ftdi});
    QueuedWindow window(*dev.device);
    ConnectionManager watcher(*dev.device, window);
    ASSERT_TRUE(window.ServeUntil(2));
    EXPECT_EQ(window.events, (Events{"söker", "ej ansluten"}));
    window.ServeForPasses(5);
    EXPECT_EQ(window.events.size(), 2u);

    dev.emulator.Unplug();
    window.ServeForPasses(3);
    dev.emulator.Replug();
    ASSERT_TRUE(window.ServeUntil(4));
    EXPECT_EQ(window.events, (Events{"söker", "ej ansluten", "söker", "ej ansluten"}));
    watcher.Stop();
}

} // namespace
