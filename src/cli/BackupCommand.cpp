// pelkorloader-cli backup FILE: the used flash and the EEPROM image of the attached device, with
// its identity, geometry and the date, in one file an owner keeps before an update.

#include "CliCommand.h"
#include "CliDevice.h"

#include "flash/DeviceBackupRead.h"
#include "flows/DeviceFrame.h"

#include <QSaveFile>

#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // QSaveFile replaces path only on commit. A failed open, a short write or a failed commit
    // therefore returns false and leaves no partial backup under that name.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

int backup(CliContext& context)
{
    // Exactly one argument, the target path, is allowed; anything else gives the usage-error exit.
    if (context.args.size() != 1) {
        return UsageError(QStringLiteral("backup"));
    }
    const QString path = context.args.first();
    CliDevice cli(context);
    TVigilPelkor& device = cli.ab;
    ConsoleReportSink& sink = cli.sink;
    DeviceBackup taken;
    bool read = false;
    // attached is false only when the device could not be reached or the flow threw. A failed
    // flash read still returns true from the inner lambda, so that case is told apart by read and
    // gets its own failure line.
    const bool attached = cli.Run([&] {
        return WithAttachedDevice(device, sink, DeviceFamilies{}, [&] {
            sink.Log(QStringLiteral("Läser flashminnet..."));
            read = ReadDeviceBackup(device, taken);
            if (!read)
                sink.Log(device.ErrorString);
            return true;
        });
    });
    if (!attached)
        return 1;
    if (!read) {
        sink.Log(QStringLiteral("Säkerhetskopieringen misslyckades"));
        return 1;
    }
    // The file is written only after the device work has returned, and only from a complete read.
    if (!writeFile(path, EncodeDeviceBackup(taken))) {
        sink.Log(QStringLiteral("Kan inte skriva filen ") + path);
        sink.Log(QStringLiteral("Säkerhetskopieringen misslyckades"));
        return 1;
    }
    sink.Log(QStringLiteral("Säkerhetskopian är sparad i ") + path);
    return 0;
}

const CliCommandRegistration registration(QStringLiteral("backup"), QStringLiteral("backup FIL"), backup);

} // namespace
