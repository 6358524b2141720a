#pragma once

#include "DemoFolder.h"
#include "PelkorDemoImage.h"
#include "VendorFixture.h"
#include "ZipWriter.h"
#include "RecordingSink.h"
#include "device/VigilnavPelkor.h"
#include "net/HttpClient.h"

#include <QStringList>

#include <functional>
#include <vector>

// A device object that knows the vendor stand-in, with the log kept as lines.
namespace served {

// The 128 Mbit Pelkor with cameras and logbook, firmware 2.1, that the demo control file offers
// "PelkorDB_128Mbit.bin" to.
inline const DemoPelkorUnit Unit128{0x00, 0x02, 0x06, 2, 1};
inline const QString ImageName = QStringLiteral("PelkorDB_128Mbit.bin");
inline const QString ArchivePath = QStringLiteral("pelkor/PelkorDB_128Mbit.zip");
constexpr uint32_t FlashSize128 = 16u << 20;

// A small database for the 128 Mbit unit: a few hundred cameras, firmware and sounds to trim.
inline PelkorDemoSpec SmallSpec()
{
    PelkorDemoSpec spec;
    spec.FlashSize = FlashSize128;
    spec.Cameras = 400;
    spec.IsaPoints = 800;
    spec.FirmwareBytes = 20000;
    spec.SoundBytes = 30000;
    spec.LogBytes = FlashSize128 / 16;
    return spec;
}

inline QByteArray Bytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

inline QByteArray Archive(const std::vector<uint8_t>& image, const QString& member = ImageName, uint32_t stamp = 0x5A8F6C35)
{
    return BuildZip({{member, Bytes(image), stamp}});
}

struct Rig {
    VendorFixture vendor;
    THttpClient http;
    RecordingSink log;
    TVigilPelkor d;

    Rig()
        : http(vendor.Net())
    {
        d.SetInstallation(vendor.Installation());
        d.Http = &http;
        d.WebServer = vendor.Url(QString());
        d.SetReporting(&log);
    }

    // What attaching the 128 Mbit unit would have set.
    void AsPelkor128()
    {
        d.IsPelkor = true;
        d.IsCam = true;
        d.IsLogger = true;
        d.flashsize = FlashSize128;
        d.Pelkor_Type.Ver_Hi = Unit128.VerHi;
        d.Pelkor_Type.Ver_Lo = Unit128.VerLo;
        d.Pelkor_Type.config_hi.Data = Unit128.ConfigHi;
        d.Pelkor_Type.config_lo.Data = Unit128.ConfigLo;
        d.Pelkor_Type.software_config.Data = Unit128.SoftwareConfig;
    }

    void ServeControlFile(const QString& text) { vendor.Serve(QStringLiteral("pelkor.txt"), text.toLatin1()); }
};

} // namespace served
