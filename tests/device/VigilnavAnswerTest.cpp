/*
 * Checks how GetVigilnavAnswer turns a Vigilnav's hex-text answer into bytes in InBuffer, and what
 * it returns and leaves in Error for mixed case, a bad digit and a short answer.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// An emulated Vigilnav with a command "B" that answers 0x1F 0x20 as "1F20" CR LF.
struct VigilnavLine : ::testing::Test {
    EmulatedDevice dev{{.family = devicesim::Family::Vigilnav}};
    TVigilPelkor& d = *dev.device;

    void SetUp() override
    {
        ASSERT_TRUE(dev.Open());
        dev.emulator.SetCommand('B', {}, [](devicesim::DeviceState&, const devicesim::CommandArgs&) {
            return devicesim::Answer::Data({0x1F, 0x20});
        });
    }

    int32_t ask(int32_t bytes)
    {
        d.AddVigilnavCommand('B');
        EXPECT_TRUE(d.SendVigilnavCommand());
        return d.GetVigilnavAnswer(bytes);
    }
};

} // namespace

TEST_F(VigilnavLine, DecodesHexPairsOfEitherCase)
{
    EXPECT_EQ(ask(2), 2);
    EXPECT_EQ(d.InBuffer[0], 0x1F);
    EXPECT_EQ(d.InBuffer[1], 0x20);

    dev.emulator.CorruptAnswer(1, 1, 'f');
    EXPECT_EQ(ask(1), 1);
    EXPECT_EQ(d.InBuffer[0], 0x1F);
    EXPECT_EQ(d.Error, 0);
}

TEST_F(VigilnavLine, NonHexDigitGivesMinusOne)
{
    // A non-hex digit in the second pair fails the call with -1 and Error -9.
    dev.emulator.CorruptAnswer(1, 3, 'G');
    EXPECT_EQ(ask(2), -1);
    EXPECT_EQ(d.Error, -9);
    EXPECT_EQ(d.InBuffer[0], 0x1F) << "the bytes before the bad digit stay decoded";
}

TEST_F(VigilnavLine, ThreeOfFourCharactersGiveOneAndLeaveErrorAlone)
{
    d.Error = -5;
    // Three characters hold one whole pair: one byte is returned and Error keeps its earlier
    // value.
    dev.emulator.TruncateAnswer(1, 3);
    EXPECT_EQ(ask(2), 1);
    EXPECT_EQ(d.Error, -5);
}
