#include "app/UiHandOver.h"

#include "UiLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct UiHandOverTest : ::testing::Test {
    UiLoop ui;
    UiHandOver handOver;
    const UiHandOver::Post post = [this](std::function<void()> action) { ui.Post(std::move(action)); };
    const std::thread::id uiThread = std::this_thread::get_id();
};

// A dialog hands device work back while it stays open: the work runs on the waiting worker, the
// dialog hears of the result through its own queue, and only then closes.
TEST_F(UiHandOverTest, WorkHandedBackRunsOnTheWaitingWorkerWhileTheDialogStaysOpen)
{
    std::thread::id workThread;
    std::thread::id workerThread;
    std::vector<std::string> order;
    std::atomic<bool> closed{false};
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        workerThread = std::this_thread::get_id();
        handOver.Run(
            [&] {
                order.push_back("dialog open");
                ASSERT_TRUE(handOver.HandBack([&] {
                    workThread = std::this_thread::get_id();
                    // The dialog's answer comes back through the user-interface queue.
                    ui.Post([&] {
                        order.push_back("work done, dialog told");
                        closed = true;
                    });
                }));
                // The dialog's own event loop: the dialog stays open until told.
                ASSERT_TRUE(ui.RunUntil([&] { return closed.load(); }));
                order.push_back("dialog closed");
            },
            post);
        ui.Post([&] { workerDone = true; });
    });
    ASSERT_TRUE(ui.RunUntil([&] { return workerDone.load(); }));
    worker.join();

    EXPECT_EQ(workThread, workerThread);
    EXPECT_NE(workThread, uiThread);
    EXPECT_EQ(order, (std::vector<std::string>{"dialog open", "work done, dialog told", "dialog closed"}));
    // Nobody waits any more: nothing is taken.
    EXPECT_FALSE(handOver.HandBack([] {}));
}

TEST_F(UiHandOverTest, WorkHandedBackJustBeforeTheDialogClosesStillRunsAndErrorsReachTheWorker)
{
    const struct {
        std::function<void()> dialog;
        std::function<void()> work;
        std::string error;
    } cases[] = {
        {[] {}, [] {}, ""},
        {[] { throw std::runtime_error("dialogen"); }, [] { throw std::runtime_error("arbetet"); }, "dialogen"},
        {[] {}, [] { throw std::runtime_error("arbetet"); }, "arbetet"},
    };
    for (const auto& c : cases) {
        std::atomic<int> ran{0};
        std::string error;
        std::atomic<bool> workerDone{false};
        std::thread worker([&] {
            try {
                handOver.Run(
                    [&] {
                        handOver.HandBack([&] {
                            ++ran;
                            c.work();
                        });
                        c.dialog();
                    },
                    post);
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            ui.Post([&] { workerDone = true; });
        });
        ASSERT_TRUE(ui.RunUntil([&] { return workerDone.load(); }));
        worker.join();
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(error, c.error);
    }
}

// Work handed back may itself ask the user (a PIN before the device is touched): that dialog nests
// inside the first, and work it hands back goes to the same worker.
TEST_F(UiHandOverTest, WorkThatAsksTheUserNests)
{
    std::vector<std::string> order;
    std::atomic<bool> outerClosed{false};
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        handOver.Run(
            [&] {
                handOver.HandBack([&] {
                    handOver.Run(
                        [&] {
                            order.push_back("inner dialog");
                            handOver.HandBack([&] { order.push_back("inner work"); });
                        },
                        post);
                    ui.Post([&] { outerClosed = true; });
                });
                ASSERT_TRUE(ui.RunUntil([&] { return outerClosed.load(); }));
                order.push_back("outer dialog closed");
            },
            post);
        ui.Post([&] { workerDone = true; });
    });
    ASSERT_TRUE(ui.RunUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(order, (std::vector<std::string>{"inner dialog", "inner work", "outer dialog closed"}));
}

} // namespace
