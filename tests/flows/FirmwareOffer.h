#pragma once

#include "DemoFirmware.h"
#include "VendorFixture.h"

#include <QStringList>

// Offers the update fixture's Pelkor (hardware code "000006", board revision 3) one general build
// per description through the REST method, each file served. The builds keep version 2.1, so the
// control file's database line still suits the device afterwards; their build numbers count 1, 2...
inline void OfferFirmware(VendorFixture& vendor, const QStringList& descriptions)
{
    vendorsim::RestData data = vendor.Server().CurrentRestData();
    QStringList names;
    uint8_t build = 1;
    for (const QString& description : descriptions) {
        const QString name = QStringLiteral("Pelkor_2.1c%1.bin").arg(build);
        vendor.Serve(QStringLiteral("pelkor/") + name, DemoPelkorFirmwareFile(3, {2, 1, 0x06, 'c', build, 0, description}));
        names << name;
        ++build;
    }
    data.FirmwareByHardware[QStringLiteral("000006")] = names;
    vendor.Server().SetRestData(data);
}
