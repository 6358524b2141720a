#include "EmulatorFixture.h"
#include "serial/AdapterChanges.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The kernel queues a notice within the call that changes a folder, so each change below is
// waiting by the time TakeChanges looks.
TEST(AdapterChanges, NodesAndLinksComingAndGoingAreReported)
{
    devicesim::DeviceEmulator emulator;
    AdapterChanges changes(emulator.SysfsRoot(), emulator.DevRoot());
    ASSERT_TRUE(changes.Watching());
    EXPECT_GE(changes.Descriptor(), 0);
    EXPECT_FALSE(changes.TakeChanges());

    emulator.Unplug();
    EXPECT_TRUE(changes.TakeChanges());
    EXPECT_FALSE(changes.TakeChanges()) << "each notice is taken once";
    emulator.Replug();
    EXPECT_TRUE(changes.TakeChanges());

    // Only the entries of the two folders count, not what happens inside a device's folder.
    QFile inside(emulator.SysfsRoot() + QStringLiteral("/class/tty/") + emulator.TtyName() + QStringLiteral("/uevent"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("change\n");
    inside.close();
    EXPECT_FALSE(changes.TakeChanges());
}

TEST(AdapterChanges, AFolderThatIsMissingOrGoneIsWatchedOnceItIsThere)
{
    QTemporaryDir root;
    const QString sys = root.filePath(QStringLiteral("sys"));
    const QString dev = root.filePath(QStringLiteral("dev"));
    AdapterChanges changes(sys, dev);
    EXPECT_FALSE(changes.Watching());
    EXPECT_FALSE(changes.TakeChanges());

    ASSERT_TRUE(QDir().mkpath(sys + QStringLiteral("/class/tty")) && QDir().mkpath(dev));
    EXPECT_FALSE(changes.TakeChanges());
    EXPECT_TRUE(changes.Watching()) << "watched from the next look on";

    ASSERT_TRUE(QFile::link(root.path(), dev + QStringLiteral("/ttyACM0")));
    EXPECT_TRUE(changes.TakeChanges());

    ASSERT_TRUE(QDir(dev).removeRecursively());
    EXPECT_TRUE(changes.TakeChanges());
    EXPECT_FALSE(changes.Watching());
    ASSERT_TRUE(QDir().mkpath(dev));
    changes.TakeChanges();
    EXPECT_TRUE(changes.Watching());
    ASSERT_TRUE(QFile::link(root.path(), dev + QStringLiteral("/ttyUSB0")));
    EXPECT_TRUE(changes.TakeChanges());

    // A folder moved away is no longer the one to watch; the new one at its name is.
    ASSERT_TRUE(QDir().rename(dev, root.filePath(QStringLiteral("old-dev"))));
    EXPECT_TRUE(changes.TakeChanges());
    EXPECT_FALSE(changes.Watching());
    ASSERT_TRUE(QDir().mkpath(dev));
    changes.TakeChanges();
    ASSERT_TRUE(changes.Watching());
    ASSERT_TRUE(QFile::link(root.path(), root.filePath(QStringLiteral("old-dev/ttyS9"))));
    EXPECT_FALSE(changes.TakeChanges());
    ASSERT_TRUE(QFile::link(root.path(), dev + QStringLiteral("/ttyS9")));
    EXPECT_TRUE(changes.TakeChanges());
}
