// The control-file keys the start-up checks act on: the version pairs, the new version's address
// and checksum, the notice names (which also become keys of the user's settings file) and the
// firmware minima of "logger.txt". Whatever the lines say, the checks decide without crashing; an
// address they would fetch the new version from is https and names a package or archive; a notice
// dismissed stays dismissed and leaves the other settings alone.

#include "app/UserSettings.h"
#include "common/Windows1252.h"
#include "device/VigilnavPelkor.h"
#include "firmware/FirmwareAgeRule.h"
#include "flows/NewVersionDownload.h"
#include "flows/StartupChecks.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = FromWindows1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).split(lineEnd);
    if (!TVigilPelkor::CleanStringList(lines))
        return 0;
    static TVigilPelkor device;
    device.pelkortxt = lines;
    device.PelkorTxt_Loaded = true;
    device.LoggerIni = lines;
    device.LoggerIni_Loaded = true;

    if (const auto version = CheckProgramVersion(device, 6, 21)) {
        const QString& address = version->InstallerAddress;
        (void)InstallerFileName(address);
        if (InstallerAddressRefusal(address, {QStringLiteral("vendor.example"), QString()}).isEmpty()) {
            const QUrl url(address);
            if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
                || url.host().compare(QLatin1String("vendor.example"), Qt::CaseInsensitive) != 0
                || InstallerFileName(address).endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
                std::abort();
        }
    }

    static QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("PelkorLoader.ini"));
    QFile::remove(path);
    UserSettings settings(path);
    settings.SetPersonalCams(7);
    int line = 0;
    QString name;
    for (int shown = 0; shown < 4 && device.FindInPelkorTxt(QStringLiteral("MESSAGE"), line, name); ++shown) {
        (void)name.endsWith(QLatin1String(".txt"));
        if (settings.DismissNotice(name) && (settings.ShowNotice(name) || settings.PersonalCams() != 7))
            std::abort();
    }

    for (const char* key : {"PELKOR_FW", "PELKOR_GPRS_FW", "VIGILNAV_FW"}) {
        const int minimum = device.GetIniInt(QLatin1String(key));
        (void)PelkorFirmwareTooOld(-1, FirmwareVersionNumber(2, 14), 'b', minimum);
        (void)VigilnavFirmwareTooOld(FirmwareVersionNumber(3, 2), minimum);
    }
    return 0;
}
