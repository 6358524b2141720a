/*
 * Runs the speed type query of the device object against the emulator. The fixture opens the
 * device, enters command mode, marks it as the family that answers this query, and plants one
 * speed entry and a clock. The tests check the decoded answer, the request bytes, and the Error
 * codes for a refusal or a truncated answer.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"
#include "SpeedQuery.h"

#include <gtest/gtest.h>

class SpeedQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.Open());
        dev.EnterCommandMode();
        dev.device->IsPelkor = true;
        dev.emulator.WithState([](devicesim::DeviceState& s) {
            auto& data = s.Ext<devicesim::SpeedData>();
            // The emulator clock supplies the weekday, hour and minute that end up in the decoded
            // answer.
            data.clock = QDateTime(QDate(2025, 3, 14), QTime(16, 45)); // a Friday
            // 0x9B: low nibble 11 is the main speed 100 and high nibble 9 the alternative 80. Any
            // other code has no entry and is refused.
            data.entries[0x0123] = SpeedEntry{0x9B, 1, 2, 255, 0x1F, 4, 255, 0x60};
        });
    }

    EmulatedDevice dev;
};

TEST_F(SpeedQuery, DecodesTheDevicesAnswer)
{
    TVigilPelkor& d = *dev.device;
    ASSERT_TRUE(d.SpeedTypeToSpeedLimit(0x0123)) << d.ErrorString.toStdString();
    const SpeedTypeStruct& s = d.PelkorSpeedType;
    EXPECT_EQ(s.Hastighet, 100);
    EXPECT_EQ(s.HuvudHastighet, 100);
    EXPECT_EQ(s.AlternativHastighet, 80);
    EXPECT_EQ(s.Veckodag, QStringLiteral("Fredag"));
    EXPECT_EQ(s.Timme, 16);
    EXPECT_EQ(s.Minut, 45);
    EXPECT_EQ(s.Datumkod1, 1);
    EXPECT_EQ(s.Tidkod1, 2);
    EXPECT_EQ(s.Dagar1, 0x1F);
    EXPECT_EQ(s.Datumkod2, 4);
    EXPECT_EQ(s.Dagar2, 0x60);

    const auto received = dev.emulator.WithState([](devicesim::DeviceState& st) { return st.received.back(); });
    // The request is 'n' followed by the code low byte first: 0x0123 becomes 23 01.
    EXPECT_EQ(received, (std::vector<uint8_t>{'n', 0x23, 0x01}));
}

TEST_F(SpeedQuery, RefusalCarriesTheDevicesErrorFlags)
{
    TVigilPelkor& d = *dev.device;
    // 0x7777 has no entry; the device's refusal becomes Error -8 with its message.
    EXPECT_FALSE(d.SpeedTypeToSpeedLimit(0x7777));
    EXPECT_EQ(d.Error, -8);
    EXPECT_EQ(d.ErrorString, QStringLiteral("Flashminnet saknar giltig databas "));
}

TEST_F(SpeedQuery, ShortAnswerAndOtherFamilies)
{
    TVigilPelkor& d = *dev.device;
    dev.emulator.TruncateAnswer(1, 5);
    EXPECT_FALSE(d.SpeedTypeToSpeedLimit(4));
    EXPECT_EQ(d.Error, -5);

    // For another family the query returns false without sending anything and without setting
    // Error.
    d.IsPelkor = false;
    d.Error = 0;
    EXPECT_FALSE(d.SpeedTypeToSpeedLimit(4));
    EXPECT_EQ(d.Error, 0);
}
