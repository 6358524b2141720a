/*
 * Tests OperationRunner, which runs device work on another thread, disables the host's buttons
 * while it runs, and turns an escaping exception into one log line. QueueFrontEnd stands in for
 * the user interface. Log lines from other threads are posted to a UiLoop that the test thread
 * drains. Button and end notices are appended on the calling thread without posting. So the events
 * vector shows the order in which things reach the test thread. Each test starts an operation,
 * drains the loop until FOpBusy turns false, then checks the recorded sequence. A last test points
 * Qt's message handler at a list to capture what LogDroppedError writes.
 */
#include "app/OperationRunner.h"
#include "app/UnexpectedError.h"

#include "UiLoop.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace pelkortest {
// A user-defined exception in a named namespace, so the error line must show its qualified type
// name "pelkortest::DeviceGone".
struct DeviceGone : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace pelkortest

namespace {

using namespace std::chrono_literals;

// A front end without widgets: the test thread plays the user-interface thread and runs the posted
// actions from one queue; what reaches it is recorded in arrival order.
class QueueFrontEnd : public OperationHost, public ReportSink {
public:
    std::vector<QString> events;

    // From a worker thread the line is posted, so lines arrive in posting order on the test
    // thread; on the test thread itself it is appended at once.
    void Log(const QString& line) override { OnUi([this, line] { events.push_back(line); }); }
    void LogClear() override { OnUi([this] { events.push_back(QStringLiteral("<clear>")); }); }
    void SetLabel(const QString&) override {}
    void SetBar(qint64, qint64) override {}
    void UI(const std::function<void()>&) override {}
    // Appended directly rather than posted; the tests expect <disable> first, and <enable> then
    // <ended> after every posted log line.
    void DisableButtons() override { events.push_back(QStringLiteral("<disable>")); }
    void EnableButtons() override { events.push_back(QStringLiteral("<enable>")); }
    void OperationEnded() override { events.push_back(QStringLiteral("<ended>")); }
    void PostToUI(std::function<void()> action) override { loop.Post(std::move(action)); }

    bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done); }

private:
    void OnUi(std::function<void()> action)
    {
        // uiThread is the thread that built the fixture, which is the test thread that later
        // drains the loop.
        if (std::this_thread::get_id() == uiThread)
            action();
        else
            PostToUI(std::move(action));
    }

    std::thread::id uiThread = std::this_thread::get_id();
    UiLoop loop;
};

struct OperationRunnerTest : ::testing::Test {
    QueueFrontEnd frontEnd;
    // Starts true so the first test can see that the runner clears it before the work begins.
    std::atomic<bool> cancelled{true};
    OperationRunner runner{frontEnd, frontEnd, cancelled};

    bool RunToIdle()
    {
        // Drains posted actions until the runner is idle; the result is UiLoop's answer whether
        // that condition was reached.
        return frontEnd.RunUntil([this] { return !runner.FOpBusy(); });
    }
};

TEST_F(OperationRunnerTest, EndActionRunsAfterEveryReportOfTheWorkInOrder)
{
    // Many posted lines, so an end notice that overtook any of them would show as a misplaced
    // event.
    constexpr int lines = 3000;
    bool cancelledAtStart = true;
    std::thread::id workThread;
    ASSERT_TRUE(runner.RunDeviceOp([&] {
        cancelledAtStart = cancelled;
        workThread = std::this_thread::get_id();
        for (int i = 0; i < lines; ++i)
            frontEnd.Log(QString::number(i));
    }));
    EXPECT_TRUE(runner.FOpBusy());
    ASSERT_TRUE(RunToIdle());

    EXPECT_FALSE(cancelledAtStart);
    EXPECT_NE(workThread, std::this_thread::get_id());
    // 3000 log lines plus <disable>, <enable> and <ended> make 3003 events.
    ASSERT_EQ(frontEnd.events.size(), static_cast<size_t>(lines + 3));
    EXPECT_EQ(frontEnd.events.front(), QStringLiteral("<disable>"));
    for (int i = 0; i < lines; ++i)
        ASSERT_EQ(frontEnd.events[static_cast<size_t>(i) + 1], QString::number(i));
    EXPECT_EQ(frontEnd.events[lines + 1], QStringLiteral("<enable>"));
    EXPECT_EQ(frontEnd.events.back(), QStringLiteral("<ended>"));
}

TEST_F(OperationRunnerTest, SecondOperationWhileBusyIsIgnoredAndTheNextOneRuns)
{
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    ASSERT_TRUE(runner.RunDeviceOp([&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
        ++runs;
    }));
    // The first work is still blocked on release, so this one is refused; had it run, runs would
    // be off by 100.
    EXPECT_FALSE(runner.RunDeviceOp([&] { runs += 100; }));
    release = true;
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(frontEnd.events, (std::vector<QString>{QStringLiteral("<disable>"), QStringLiteral("<enable>"),
                                                     QStringLiteral("<ended>")}));

    // Once the runner is idle, a new operation is accepted again.
    ASSERT_TRUE(runner.RunDeviceOp([&] { ++runs; }));
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(runs, 2);
}

TEST_F(OperationRunnerTest, EscapingExceptionBecomesOneLineBeforeTheButtonsReturn)
{
    // Expected line: "Oväntat fel: ", then the exception's type name and what() text; a thrown
    // int, which has no what(), gives "okänt undantag: " and its type.
    const struct {
        std::function<void()> work;
        QString line;
    } cases[] = {
        {[] { throw std::runtime_error("porten försvann"); }, QStringLiteral("Oväntat fel: std::runtime_error: porten försvann")},
        {[] { throw pelkortest::DeviceGone("ingen enhet"); }, QStringLiteral("Oväntat fel: pelkortest::DeviceGone: ingen enhet")},
        {[] { throw std::out_of_range("index 7"); }, QStringLiteral("Oväntat fel: std::out_of_range: index 7")},
        {[] { throw 42; }, QStringLiteral("Oväntat fel: okänt undantag: int")},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so each check sees only this operation's events.
        frontEnd.events.clear();
        ASSERT_TRUE(runner.RunDeviceOp([&] {
            frontEnd.Log(QStringLiteral("före"));
            c.work();
        }));
        ASSERT_TRUE(RunToIdle());
        EXPECT_EQ(frontEnd.events, (std::vector<QString>{QStringLiteral("<disable>"), QStringLiteral("före"), c.line,
                                                         QStringLiteral("<enable>"), QStringLiteral("<ended>")}));
    }
}

} // namespace

namespace {
QStringList diagnosticLines;
void KeepDiagnosticLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    diagnosticLines << line;
}
} // namespace

TEST(DroppedError, StillReachesTheDiagnosticOutputWithWhereAndWhat)
{
    diagnosticLines.clear();
    // The previous handler is kept and restored right after the call, so later output goes where
    // it went before.
    const QtMessageHandler previous = qInstallMessageHandler(KeepDiagnosticLine);
    // Expected output: the where-text, a space, then the same line form an escaping exception
    // gets.
    LogDroppedError("closing the window:", std::make_exception_ptr(std::runtime_error("porten försvann")));
    qInstallMessageHandler(previous);
    EXPECT_EQ(diagnosticLines,
              QStringList{QStringLiteral("closing the window: Oväntat fel: std::runtime_error: porten försvann")});
}

