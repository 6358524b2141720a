// pelkorloader-cli backup FILE: the used flash and the EEPROM image of the attached device, with
// its identity, geometry and the date, in one file an owner keeps before an update.

#include "CliCommand.h"
#include "CliDevice.h"

#include "config/PrivateFiles.h"
#include "flash/DeviceBackupRead.h"
#include "flows/DeviceFrame.h"

#include <cstdio>

namespace {

int backup(CliContext& context)
{
    if (context.args.size() != 1) {
        return UsageError(QStringLiteral("backup"));
    }
    const QString path = context.args.first();
    CliDevice cli(context);
    TVigilPelkor& device = cli.ab;
    ConsoleReportSink& sink = cli.sink;
    DeviceBackup taken;
    bool read = false;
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
    QString error;
    if (!PrivateFiles::Write(path, EncodeDeviceBackup(taken), error)) {
        sink.Log(error);
        sink.Log(QStringLiteral("Säkerhetskopieringen misslyckades"));
        return 1;
    }
    sink.Log(QStringLiteral("Säkerhetskopian är sparad i ") + path);
    return 0;
}

const CliCommandRegistration registration(QStringLiteral("backup"), QStringLiteral("backup FIL"), backup);

} // namespace
