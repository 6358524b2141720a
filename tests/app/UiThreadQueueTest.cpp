#include "app/UiThreadQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// This thread plays the user-interface thread: it owns the queue and serves its events.
struct UiThread {
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    UiThreadQueue queue;

    // Serves events until done() holds, for a generous while at most.
    template <typename Done>
    bool ServeUntil(Done done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

} // namespace

TEST(UiThreadQueue, ActionsFromAnotherThreadRunHereInTheOrderTheyCame)
{
    UiThread ui;
    std::vector<int> ran;
    std::vector<bool> onUiThread;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            ui.queue.Post([&, i] {
                ran.push_back(i);
                onUiThread.push_back(QThread::currentThread() == ui.app.thread());
            });
    });
    worker.join();
    ASSERT_TRUE(ui.ServeUntil([&] { return ran.size() == 200; }));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ran[size_t(i)], i);
    EXPECT_EQ(std::count(onUiThread.begin(), onUiThread.end(), false), 0);
}
