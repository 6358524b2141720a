#include "GnssReceiver.h"
#include "ProfiledDevice.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using devicesim::GnssReceiver;

// An attached Pelkor whose receiver can be shaped before the test talks to it.
struct AttachedPelkor : ProfiledDevice {
    explicit AttachedPelkor(const std::function<void(GnssReceiver&)>& shape = {})
    {
        if (shape)
            emulator.WithState([&](devicesim::DeviceState& s) { shape(devicesim::Receiver(s)); });
    }
    std::vector<std::string> Heard()
    {
        return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Receiver(s).heard; });
    }
    GnssReceiver Now()
    {
        return emulator.WithState([](devicesim::DeviceState& s) { return devicesim::Receiver(s); });
    }
};

} // namespace

TEST(GnssReceiver, IdentifiesMeasuresAndHandsTheLineBack)
{
    AttachedPelkor dev;
    ASSERT_TRUE(dev.Attach());
    TVigilPelkor& d = *dev.device;
    ASSERT_TRUE(d.IsGPSTalkCapable);
    ASSERT_TRUE(d.IdentifyGPS());
    EXPECT_EQ(d.GPSInfoString, QStringLiteral("MediaTek Firmware Release AXN_1.10 Model ID 3"));
    EXPECT_EQ(d.GPSbaud, 9600);
    ASSERT_TRUE(d.GetGpsUpdateRate(true));
    EXPECT_EQ(d.GpsUpdateRate, 1000);
    // Back in command mode: the device answers a command again.
    EXPECT_TRUE(d.PlaySound(7));
    EXPECT_EQ(dev.emulator.WithState([](devicesim::DeviceState& s) { return s.commandMode; }), true);
    EXPECT_FALSE(d.PlaySound(10)); // no such sound
}

TEST(GnssReceiver, FasterLineAndRateInTheReceiversOrder)
{
    AttachedPelkor dev;
    ASSERT_TRUE(dev.Attach());
    TVigilPelkor& d = *dev.device;
    d.GPSbaud = 9600;
    d.GpsUpdateRate = 1000;
    ASSERT_TRUE(d.ChangeBaudAndRate(38400, 200, true));
    EXPECT_EQ(dev.Heard(), (std::vector<std::string>{"PMTK314,0,1,1,1,5,5,0,0,0,0,0,0,0,0", "PMTK251,38400",
                                                     "PMTK220,200"}));
    EXPECT_EQ(d.GPSbaud, 38400);
    EXPECT_EQ(d.GpsUpdateRate, 200);
    EXPECT_EQ(dev.Now().baud, 38400u);
    EXPECT_EQ(dev.Now().rateMs, 200);
    ASSERT_TRUE(d.GetGpsUpdateRate(true));
    EXPECT_EQ(d.GpsUpdateRate, 200);
    EXPECT_EQ(d.GPSbaud, 38400); // the divisor the device reports follows the receiver

    // Slower again: the interval first, then the line.
    ASSERT_TRUE(d.ChangeBaudAndRate(9600, 1000, true));
    const std::vector<std::string> heard = dev.Heard();
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[4], "PMTK220,1000");
    EXPECT_EQ(heard[5], "PMTK251,9600");
    // Nothing to change: nothing is sent.
    EXPECT_TRUE(d.ChangeBaudAndRate(9600, 1000, true));
    EXPECT_EQ(dev.Heard().size(), 6u);
}

// The settings read asks the receiver for its interval rather than listening through one; a
// receiver that does not know the question says so, and the interval is measured instead.
TEST(GnssReceiver, TheIntervalIsAskedForAndMeasuredWhenTheReceiverCannotSay)
{
    for (const bool knows : {true, false}) {
        AttachedPelkor dev([&](GnssReceiver& r) {
            r.rateMs = 200;
            r.knowsFixQuery = knows;
        });
        ASSERT_TRUE(dev.Attach());
        TVigilPelkor& d = *dev.device;
        d.GpsUpdateRate = 1000;
        ASSERT_TRUE(d.EnableGPS(true));
        EXPECT_EQ(d.AskGpsUpdateRate(), knows);
        EXPECT_EQ(d.GpsUpdateRate, knows ? 200 : 1000);
        if (!knows) {
            ASSERT_TRUE(d.GetGpsUpdateRate(false));
            EXPECT_EQ(d.GpsUpdateRate, 200);
        }
        EXPECT_TRUE(d.DisableGPS());
        EXPECT_EQ(dev.Heard().front(), "PMTK400");
    }
}

TEST(GnssReceiver, AReceiverThatKeepsItsRateFailsTheChange)
{
    AttachedPelkor dev([](GnssReceiver& r) { r.ignoresBaudChange = true; });
    ASSERT_TRUE(dev.Attach());
    TVigilPelkor& d = *dev.device;
    d.GPSbaud = 9600;
    d.GpsUpdateRate = 1000;
    EXPECT_FALSE(d.ChangeBaudAndRate(38400, 1000, true));
    EXPECT_EQ(d.GPSbaud, 9600);
    EXPECT_EQ(d.GpsUpdateRate, 1000);
    EXPECT_TRUE(d.PlaySound(1)); // pass-through was left all the same
}

TEST(GnssReceiver, SilentOrGarbledReceiver)
{
    for (const bool silent : {true, false}) {
        AttachedPelkor dev([&](GnssReceiver& r) {
            r.silent = silent;
            r.badChecksums = !silent;
        });
        ASSERT_TRUE(dev.Attach());
        TVigilPelkor& d = *dev.device;
        EXPECT_FALSE(d.IdentifyGPS()) << silent;
        EXPECT_EQ(d.GPSInfoString, QStringLiteral("Okänd"));
        EXPECT_FALSE(d.GetGpsUpdateRate(true)) << silent;
        EXPECT_TRUE(d.PlaySound(2)) << silent;
    }
}
