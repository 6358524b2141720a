/*
 * Saves an emulated device's memory to a file with SaveDeviceMemory and loads it into a fresh
 * DeviceState with LoadDeviceMemory. Loading must refuse a file saved from another family or one
 * that was cut short. A refused load leaves the target's flash as it was.
 */
#include "DeviceMemoryFile.h"
#include "FlashMemory.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using devicesim::DeviceState;
using devicesim::Family;

TEST(DeviceMemoryFile, KeepsTheFlashBetweenRuns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelkor.mem"));
    QString error;
    {
        // The first state lives only in this block, so the second state can get byte 4321 only
        // from the file.
        DeviceState first(Family::Pelkor, AdapterKind::Maker);
        devicesim::Flash(first).bytes[4321] = 0x42;
        ASSERT_TRUE(devicesim::SaveDeviceMemory(first, path, error)) << error.toStdString();
    }
    DeviceState second(Family::Pelkor, AdapterKind::Maker);
    ASSERT_TRUE(devicesim::LoadDeviceMemory(second, path, error)) << error.toStdString();
    EXPECT_EQ(devicesim::Flash(second).bytes[4321], 0x42);
    // The neighbour stays erased at 0xFF, so only the saved change came across.
    EXPECT_EQ(devicesim::Flash(second).bytes[4320], 0xFF);
}

TEST(DeviceMemoryFile, RefusesAnotherModelsMemoryAndDamagedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vigilnav.mem"));
    QString error;
    DeviceState vigilnav(Family::Vigilnav, AdapterKind::Maker);
    ASSERT_TRUE(devicesim::SaveDeviceMemory(vigilnav, path, error));

    DeviceState pelkor(Family::Pelkor, AdapterKind::Maker);
    devicesim::Flash(pelkor).bytes[0] = 0x01;
    EXPECT_FALSE(devicesim::LoadDeviceMemory(pelkor, path, error));
    EXPECT_FALSE(error.isEmpty());
    // The refused load left the byte that was set before it untouched.
    EXPECT_EQ(devicesim::Flash(pelkor).bytes[0], 0x01);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting off a single byte is enough for the load to be refused.
    file.resize(file.size() - 1);
    file.close();
    EXPECT_FALSE(devicesim::LoadDeviceMemory(vigilnav, path, error));
}

} // namespace
