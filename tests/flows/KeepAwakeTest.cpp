#include "DemoPelkor.h"
#include "QtPrinters.h"
#include "RecordingSink.h"
#include "ScriptedInteraction.h"

#include "app/KeepAwake.h"
#include "flows/CounterResetFlow.h"
#include "flows/InformationFlow.h"

#include <QStringList>

#include <atomic>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// logind's side of the lock, played by a pipe: the lock is held while its write end is open.
struct LockRecord {
    QStringList reasons;
    int readEnd = -1;

    KeepAwake::Request Request()
    {
        return [this](const QString& why) {
            reasons << why;
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return -1;
            readEnd = ends[0];
            return ends[1];
        };
    }
    // The holder closed its end: the lock is released.
    bool Released() const
    {
        pollfd wait{readEnd, POLLIN, 0};
        return ::poll(&wait, 1, 0) == 1 && (wait.revents & POLLHUP);
    }
    ~LockRecord()
    {
        if (readEnd >= 0)
            ::close(readEnd);
    }
};

bool ChangePin(DemoPelkor& dev, RecordingSink& log)
{
    ScriptedInteraction ask;
    ask.pinDialog.action = PinDialogResult::Action::ChangePin;
    ask.pinDialog.newPin = 42;
    return ResetCountersOrChangePin(*dev.device, log, ask);
}

} // namespace

// The lock is taken before the device is written, held while the settings go in, and released
// when the operation has ended.
TEST(KeepAwake, HeldAroundAWriteAndReleasedAfter)
{
    DemoPelkor dev;
    LockRecord logind;
    QStringList notices;
    dev.device->Awake = std::make_shared<KeepAwake>(logind.Request(), [&](const QString& line) { notices << line; });
    std::atomic<bool> heldDuringWrite{false};
    dev.emulator.OnCommand("ft", 1, [&] { heldDuringWrite = !logind.Released(); });

    RecordingSink log;
    ASSERT_TRUE(ChangePin(dev, log)) << log.lines.join(u'\n').toStdString();
    EXPECT_EQ(logind.reasons, QStringList{QStringLiteral("PelkorLoader skriver till fartkameravarnaren")});
    EXPECT_TRUE(heldDuringWrite);
    EXPECT_TRUE(logind.Released());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(dev.Settings().pin, 42);
}

// Without logind the write goes on, and the program says so once, not at every operation.
TEST(KeepAwake, WithoutLogindTheWriteGoesOnAndItIsSaidOnce)
{
    DemoPelkor dev;
    QStringList notices;
    int requests = 0;
    dev.device->Awake = std::make_shared<KeepAwake>(
        [&](const QString&) {
            ++requests;
            return -1;
        },
        [&](const QString& line) { notices << line; });
    for (int run = 0; run < 2; ++run) {
        RecordingSink log;
        EXPECT_TRUE(ChangePin(dev, log)) << log.lines.join(u'\n').toStdString();
    }
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(notices, QStringList{QStringLiteral("Datorn kunde inte hindras från att gå i vila medan enheten skrivs "
                                                  "(logind svarade inte); låt den inte somna förrän arbetet är klart.")});
}

// Reading the device asks for nothing.
TEST(KeepAwake, NotAskedForWhenTheDeviceIsOnlyRead)
{
    DemoPelkor dev;
    LockRecord logind;
    dev.device->Awake = std::make_shared<KeepAwake>(logind.Request(), [](const QString&) {});
    RecordingSink log;
    EXPECT_TRUE(ShowDeviceInformation(*dev.device, log));
    EXPECT_TRUE(logind.reasons.isEmpty());
}
