#pragma once

#include "ScriptedInteraction.h"

#include "DataHome.h"
#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "RecordingSink.h"
#include "VendorFixture.h"

#include "app/UserSettings.h"
#include "flows/DatabaseUpdateFlow.h"
#include "net/FtpClient.h"
#include "net/HttpClient.h"
#include "records/Pic32.h"
#include "records/PositionRecords.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// A position as a Vigilnav holds it among its records: the owner's own (personal) or the database's.
inline MemPos StoredPosition(float lat, float lon, bool personal)
{
    return MemPos{FloatToPic32(lat), FloatToPic32(lon), uint8_t(personal ? 0x23 : 0x01), 70};
}

// The database update between an emulated device and the vendor's stand-in, with a scripted user:
// the device object reaches the stand-in through web and FTP clients of the test's own and reports
// into a recording sink; the user's settings file and data folder live in a temporary folder.
class UpdateRig : public ::testing::Test {
public:
    // Makes (or makes again) the emulated device and wires its device object.
    void UseDevice(const devicesim::EmulatorOptions& options, const devicesim::DeviceProfile& profile)
    {
        dev.emplace(options, vendor.Installation());
        devicesim::ApplyProfile(dev->emulator, profile);
        ab().WebServer = vendor.Server().WebServer();
        ab().Http = &http;
        ab().ftp = &ftp;
        ab().SetReporting(&log);
    }

    TVigilPelkor& ab() { return *dev->device; }

    bool Run()
    {
        DatabaseUpdateFlow flow(ab(), log, ask, settings);
        return flow.Run();
    }

    VendorFixture vendor;
    std::optional<EmulatedDevice> dev;
    THttpClient http{vendor.Net()};
    TFtpClient ftp{vendor.Net()};
    RecordingSink log;
    ScriptedInteraction ask;
    QTemporaryDir home;
    DataHome dataHome{home.filePath(QStringLiteral("data")).toLocal8Bit()};
    UserSettings settings{home.filePath(QStringLiteral("PelkorLoader.ini"))};
};
