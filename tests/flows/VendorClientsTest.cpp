#include "RecordingSink.h"
#include "VendorFixture.h"

#include "device/VigilnavPelkor.h"
#include "flows/VendorClients.h"
#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <memory>

// The device object owns the clients it is given: they work for it, show their progress on its
// bar, and go with it, whatever else the front end holds and in whichever order it lets go.
TEST(VendorClients, TheDeviceOwnsItsClientsAndTheirProgressReachesItsBar)
{
    VendorFixture vendor;
    const QByteArray content(1 << 20, 'x');
    vendor.Serve(QStringLiteral("big.bin"), content);
    RecordingSink sink;
    auto device = std::make_unique<TVigilPelkor>(vendor.Installation());
    device->SetReporting(&sink);

    GiveVendorClients(*device);
    ASSERT_NE(device->Http, nullptr);
    ASSERT_NE(device->ftp, nullptr);
    ASSERT_NE(device->Rest, nullptr);
    // Given again, the device lets the first set go and points at the new one.
    GiveVendorClients(*device);
    ASSERT_NE(device->Http, nullptr);

    EXPECT_EQ(device->Http->Get(vendor.Url(QStringLiteral("big.bin"))), content);
    ASSERT_FALSE(sink.bars.empty());
    EXPECT_EQ(sink.bars.back(), std::make_pair(qint64(content.size()), qint64(content.size())));

    // Cancelling the device's work ends its transfers too.
    device->Cancelled = true;
    EXPECT_ANY_THROW(device->Http->Get(vendor.Url(QStringLiteral("big.bin"))));
    device.reset();
}
