// Kept apart: the kernel's termios2 header cannot share a file with the C library's <termios.h>.
#include "EmulatorFixture.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

namespace {

// Input and output speed as the kernel holds them for the program's descriptor.
std::pair<uint32_t, uint32_t> kernelSpeeds(int fd)
{
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return {0, 0};
    return {tio.c_ispeed, tio.c_ospeed};
}

// A standard speed set after one outside the table must change both directions: an input speed
// left at the old rate garbles every answer the device sends.
TEST(LineSpeed, EverySpeedChangeSetsBothDirections)
{
    EmulatedDevice dev;
    ASSERT_TRUE(dev.Open(9600));
    TSolcom& port = *dev.device->Port;
    for (const uint32_t baud : {250000u, 9600u, 74880u, 4800u, 250000u, 300u}) {
        SCOPED_TRACE(baud);
        ASSERT_TRUE(port.Baudrate(baud));
        EXPECT_EQ(kernelSpeeds(port.handle), std::make_pair(baud, baud));
    }
}

} // namespace
