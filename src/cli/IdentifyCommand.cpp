#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"
#include "JsonOutput.h"

#include "app/UserSettings.h"
#include "flows/ConnectionStep.h"
#include "flows/FirmwareAgeCheck.h"

#include "common/JsonValues.h"
#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"

#include <cstdio>
#include <utility>

namespace {

const QString Usage = QStringLiteral("identify [--verbose] [--json]");

// The identified device as data for scripts.
QJsonObject IdentityJson(const TVigilPelkor& d, const IdentifiedDevice& found)
{
    return {
        {QStringLiteral("family"), d.IsVigilnav ? QStringLiteral("Vigilnav") : QStringLiteral("Pelkor")},
        {QStringLiteral("serial"), SerialJson(found.serial)},
        {QStringLiteral("name"), d.UnitNameString},
        {QStringLiteral("version"), d.UnitVersionString},
        {QStringLiteral("firmware"), QJsonObject{{QStringLiteral("major"), d.VerHi}, {QStringLiteral("minor"), d.VerLo}}},
        {QStringLiteral("model"), d.IsModel},
        {QStringLiteral("memoryType"), d.MemoryTypeString},
        {QStringLiteral("flashBytes"), qint64(d.flashsize)},
        {QStringLiteral("eepromBytes"), d.eepromsize},
        {QStringLiteral("port"), d.Portname.isEmpty() ? d.Port->Portname : d.Portname},
        {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("logbook"), d.IsLogger},
                                                     {QStringLiteral("cameraWarning"), d.IsCam},
                                                     {QStringLiteral("gprs"), d.IsGPRS},
                                                     {QStringLiteral("wifi"), d.IsWIFI},
                                                     {QStringLiteral("bluetooth"), d.IsBLE},
                                                     {QStringLiteral("gnssPassThrough"), d.IsGPSTalkCapable},
                                                     {QStringLiteral("firmwareUpdate"), d.IsFirmwareUpdateable}}},
        {QStringLiteral("statusLine"), found.IdentityLine},
    };
}

// Everything support asks for when a device will not identify: the attach-error fields, the
// protocol error and the capability flags and geometry the attach derived.
void printDiagnostics(ReportSink& out, const TVigilPelkor& d)
{
    out.Log(QStringLiteral("Port: %1 (senast identifierad: %2), init_bps %3")
                  .arg(d.Portname.isEmpty() ? d.Port->Portname : d.Portname, d.LastPortname)
                  .arg(d.init_bps));
    out.Log(QStringLiteral("PelkorAttachError %1, VigilnavAttachError %2, GeneralAttachError %3")
                  .arg(d.PelkorAttachError)
                  .arg(d.VigilnavAttachError)
                  .arg(d.GeneralAttachError));
    out.Log(QStringLiteral("Error %1: %2").arg(d.Error).arg(d.ErrorString));
    const std::pair<const char*, bool> flags[] = {
        {"IsPelkor", d.IsPelkor},
        {"IsVigilnav", d.IsVigilnav},
        {"IsLogger", d.IsLogger},
        {"IsCam", d.IsCam},
        {"IsGPRS", d.IsGPRS},
        {"IsWIFI", d.IsWIFI},
        {"IsBLE", d.IsBLE},
        {"IsPic32", d.IsPic32},
        {"IsPayStation", d.IsPayStation},
        {"IsGPSTalkCapable", d.IsGPSTalkCapable},
        {"IsFirmwareUpdateable", d.IsFirmwareUpdateable},
        {"IsFlashChecksum", d.IsFlashChecksum},
    };
    QStringList set;
    for (const auto& [name, value] : flags) {
        if (value)
            set << QString::fromLatin1(name);
    }
    out.Log(QStringLiteral("Flaggor: %1").arg(set.isEmpty() ? QStringLiteral("-") : set.join(QLatin1Char(' '))));
    out.Log(QStringLiteral("IsModel %1, version %2.%3 %4, pagesize %5, pages %6, flashsize %7, eepromsize %8, MaxCam %9")
                  .arg(d.IsModel)
                  .arg(d.VerHi)
                  .arg(d.VerLo)
                  .arg(d.VersionType)
                  .arg(d.pagesize)
                  .arg(d.pages)
                  .arg(d.flashsize)
                  .arg(d.eepromsize)
                  .arg(d.MaxCam));
    out.Log(QStringLiteral("LatestLogg %1").arg(d.LatestLogg.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

int identify(CliContext& context)
{
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    bool verbose = false;
    for (const QString& arg : std::as_const(args)) {
        if (arg != QStringLiteral("--verbose")) {
            return UsageError(QStringLiteral("identify"), QStringLiteral("okänt val %1").arg(arg));
        }
        verbose = true;
    }

    CliDevice cli(context, json ? LogTo::Stderr : LogTo::Stdout);
    TVigilPelkor& device = cli.ab;
    ConsoleReportSink& out = cli.sink;
    UserSettings settings(context.settingsFile);
    // Warnings are shown, never asked; nothing here waits for an answer.
    CliInteraction ask(CliAnswers{}, false);
    // The firmware minimums; without them only the vendor's server can judge a Pelkor's firmware.
    device.LoadLoggerIni();
    bool identified = false;
    QJsonObject document;
    const bool ok = cli.Run([&] {
        return WithAttachedDevice(device, out, DeviceFamilies{}, [&] {
            identified = true;
            const IdentifiedDevice found = IdentifyAttachedDevice(device);
            out.Log(found.IdentityLine);
            document = IdentityJson(device, found);
            if (verbose)
                printDiagnostics(out, device);
            RecordIdentifiedDevice(device, settings, found);
            CheckFirmwareAgeAtConnection(device, ask);
            return true;
        });
    });
    if (!identified && verbose)
        printDiagnostics(out, device);
    if (ok && json)
        PrintJson(document);
    return ok ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("identify"), Usage, identify);

} // namespace
