/*
 * Runs identify: it attaches the device, logs its identity line, records it in the user settings
 * and checks the firmware's age. With --json it prints the identity as one JSON document. With
 * --verbose it logs diagnostic fields from the attach: inside the attach when identification got
 * that far, otherwise after the attempt, so a device that will not identify still leaves
 * diagnostics. The JSON is printed only when the run succeeded, and with --json the log lines go
 * to stderr so that stdout holds only the document.
 */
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

// The port of the present attach, or where the last search found an adapter when no attach got
// as far as naming one.
QString PortShown(const DeviceConnection& connection, const QString& adapterFound)
{
    // An attach that failed before naming a port has an empty Portname, so the adapter the search
    // found is shown instead.
    return connection.Portname.isEmpty() ? adapterFound : connection.Portname;
}

// The identified device as data for scripts.
QJsonObject IdentityJson(const DeviceIdentity& d, const QString& port, const IdentifiedDevice& found)
{
    // "statusLine" repeats the line that was logged, so a script sees the same text a user does.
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
        {QStringLiteral("port"), port},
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

// The device's protocol error, as Error and ErrorString left it.
struct ProtocolError {
    // Copied from device.Error at the moment the diagnostics are printed.
    int32_t code;
    QString text;
};

// Everything support asks for when a device will not identify: the attach-error fields, the
// protocol error and the capability flags and geometry the attach derived.
void printDiagnostics(ReportSink& out, const DeviceIdentity& d, const DeviceConnection& c, const QString& adapterFound,
                      const ProtocolError& error)
{
    // The port shown follows PortShown, while LastPortname is printed beside it as the previous
    // identification.
    out.Log(QStringLiteral("Port: %1 (senast identifierad: %2), init_bps %3")
                  .arg(PortShown(c, adapterFound), c.LastPortname)
                  .arg(c.init_bps));
    out.Log(QStringLiteral("PelkorAttachError %1, VigilnavAttachError %2, GeneralAttachError %3")
                  .arg(c.PelkorAttachError)
                  .arg(c.VigilnavAttachError)
                  .arg(c.GeneralAttachError));
    out.Log(QStringLiteral("Error %1: %2").arg(error.code).arg(error.text));
    // Only the flags that are true are listed, in this fixed order; when none is set a "-" is
    // printed.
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
    // An invalid date prints as an empty string here.
    out.Log(QStringLiteral("LatestLogg %1").arg(d.LatestLogg.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

int identify(CliContext& context)
{
    // A copy, so that --json can be taken off without changing the context.
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    bool verbose = false;
    // Any argument other than --verbose is a usage error; repeating --verbose does no harm.
    for (const QString& arg : std::as_const(args)) {
        if (arg != QStringLiteral("--verbose")) {
            return UsageError(QStringLiteral("identify"), QStringLiteral("okänt val %1").arg(arg));
        }
        verbose = true;
    }

    // With --json the log lines go to stderr, so stdout carries the document alone.
    CliDevice cli(context, json ? LogTo::Stderr : LogTo::Stdout);
    TVigilPelkor& device = cli.ab;
    ConsoleReportSink& out = cli.sink;
    UserSettings settings(context.settingsFile);
    // Warnings are shown, never asked; nothing here waits for an answer.
    CliInteraction ask(CliAnswers{}, false);
    // The firmware minimums; without them only the vendor's server can judge a Pelkor's firmware.
    device.LoadLoggerIni();
    // Set once the attach reaches the callback; it tells the code after the run whether the
    // diagnostics were already printed.
    bool identified = false;
    QJsonObject document;
    // The lambda reads the device's state when it is called, so it shows the attach as it stands
    // at that moment.
    const auto diagnose = [&] {
        printDiagnostics(out, device.Identity, device.Connection, device.Port->Portname, {device.Error, device.ErrorString});
    };
    const bool ok = cli.Run([&] {
        return WithAttachedDevice(device, out, DeviceFamilies{}, [&] {
            identified = true;
            const IdentifiedDevice found = IdentifyAttachedDevice(device);
            out.Log(found.IdentityLine);
            // The document is built before the diagnostics and the recording, so later steps do
            // not change what is printed.
            document = IdentityJson(device.Identity, PortShown(device.Connection, device.Port->Portname), found);
            if (verbose)
                diagnose();
            // Recording happens before the firmware check, so the device is remembered even if the
            // firmware check then reports a problem.
            RecordIdentifiedDevice(device, settings, found);
            CheckFirmwareAgeAtConnection(device, ask);
            // A stop request during these steps still makes the run fail.
            return NotInterrupted(device);
        });
    });
    // This is reached when the attach failed before the callback ran, which is exactly when
    // diagnostics are most needed.
    if (!identified && verbose)
        diagnose();
    // A failed run prints no JSON, so stdout stays empty and the exit status alone tells the
    // script.
    if (ok && json)
        PrintJson(document);
    return ok ? 0 : 1;
}

const CliCommandRegistration registration(QStringLiteral("identify"), Usage, identify);

} // namespace
