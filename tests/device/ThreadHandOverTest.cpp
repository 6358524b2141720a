#include "ProfiledDevice.h"

#include <gtest/gtest.h>

#include <thread>

// One thread at a time drives the device: a second thread that uses it without having taken it
// over is a fault debug builds stop at once, naming what was used.
TEST(ThreadHandOver, ASecondThreadMustTakeTheDeviceOverFirst)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is built into debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProfiledDevice dev;
    ASSERT_TRUE(dev.Attach());
    ASSERT_TRUE(dev.device->Disconnect());

    EXPECT_DEATH(std::thread([&] { dev.device->IsAttached(false); }).join(),
                 "serial port adapter search on a thread that does not hold the object");

    bool attached = false;
    std::thread([&] {
        dev.device->Holder.TakeOver();
        attached = dev.device->IsAttached(false) && dev.Attach();
        dev.device->Disconnect();
    }).join();
    EXPECT_TRUE(attached);
    dev.device->Holder.TakeOver();
    EXPECT_TRUE(dev.Attach());
#endif
}
