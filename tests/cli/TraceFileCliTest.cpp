#include "CliRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The trace holds what went to and from the device: owner-only from its creation, also when the
// command attaches no device and the file stays as the start made it, and also when a readable
// file of that name was there before.
TEST(TraceFile, IsTheOwnersAloneWhetherNewOrReplaced)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("ny.trace"));
    const QString old = dir.filePath(QStringLiteral("gammal.trace"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("förra körningen\n");
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther));
    }
    for (const QString& path : {fresh, old}) {
        const CliRun run = RunCli(QStringLiteral(PELKORLOADER_CLI_PATH),
                                  {QStringLiteral("--settings"), dir.filePath(QStringLiteral("PelkorLoader.ini")),
                                   QStringLiteral("--trace"), path, QStringLiteral("reserve"), QStringLiteral("10")});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        EXPECT_EQ(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << qPrintable(path);
        EXPECT_EQ(QFile(path).size(), 0) << "nothing of the last run is left";
    }
}
