/*
 * Checks that an emulated device's flash size comes from its family and adapter and, for a Pelkor,
 * from byte 4 of the identity, and that a new flash starts erased to 0xFF.
 */
#include "FlashMemory.h"

#include <gtest/gtest.h>

namespace {

using devicesim::DeviceState;
using devicesim::Family;

TEST(EmulatedFlash, TakesItsGeometryFromTheIdentity)
{
    struct Case {
        Family family;
        AdapterKind adapter;
        uint8_t configLo;
        uint32_t pagesize;
        uint32_t pages;
    };
    const Case cases[] = {
        {Family::Pelkor, AdapterKind::Maker, 0x00, 528, 8192},  {Family::Pelkor, AdapterKind::Maker, 0x01, 1056, 8192},
        {Family::Pelkor, AdapterKind::Maker, 0x03, 4096, 4096}, {Family::Vigilnav, AdapterKind::Maker, 0, 264, 2048},
        {Family::Vigilnav, AdapterKind::Ftdi, 0, 32, 2048},
    };
    for (const Case& c : cases) {
        DeviceState state(c.family, c.adapter);
        // On a Pelkor this byte picks the geometry: 0x00 gives 528 x 8192, 0x01 gives 1056 x 8192
        // and 0x03 gives 4096 x 4096. The Vigilnav rows expect their sizes with this byte at 0.
        state.pelkorIdentity[4] = c.configLo;
        const devicesim::FlashMemory& flash = devicesim::Flash(state);
        EXPECT_EQ(flash.pagesize, c.pagesize);
        EXPECT_EQ(flash.pages, c.pages);
        // The buffer size is pagesize times pages, e.g. 528 * 8192 = 4325376 bytes.
        EXPECT_EQ(flash.bytes.size(), size_t(c.pagesize) * c.pages);
        EXPECT_EQ(flash.bytes[0], 0xFF);
    }
    // An FTDI unit's flash header names its chip, as identification reads it.
    DeviceState small(Family::Vigilnav, AdapterKind::Ftdi);
    devicesim::SetFlashGeometry(small, 32, 1024);
    // Byte 5 is 1 after shrinking to 32 x 1024, and 2 for the default 32 x 2048.
    EXPECT_EQ(devicesim::Flash(small).bytes[5], 1);
    DeviceState large(Family::Vigilnav, AdapterKind::Ftdi);
    EXPECT_EQ(devicesim::Flash(large).bytes[5], 2);
}

} // namespace
