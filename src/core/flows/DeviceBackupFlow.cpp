#include "flows/DeviceBackupFlow.h"

#include "config/PrivateFiles.h"
#include "device/VigilnavPelkor.h"
#include "flash/DeviceBackupRead.h"
#include "flows/DeviceFrame.h"
#include "flows/LogbookPin.h"
#include "seams/ReportSink.h"


bool BackupDeviceFlow(TVigilPelkor& ab, ReportSink& log, Interaction& ui, const QString& path)
{
    DeviceBackup taken;
    bool read = false;
    bool attached = false;
    QString reason;
    WithAttachedDevice(ab, log, DeviceFamilies{}, [&] {
        attached = true;
        if (!LogbookPinAccepted(ab, ui, log))
            return false;
        log.Log(QStringLiteral("Läser flashminnet..."));
        read = ReadDeviceBackup(ab, taken);
        if (!read)
            reason = ab.Cancelled ? QStringLiteral("Operationen avbruten av användaren") : ab.ErrorString;
        return read;
    });
    if (!attached)
        return false;
    if (!read) {
        if (!reason.isEmpty())
            log.Log(reason);
        log.Log(QStringLiteral("Säkerhetskopieringen misslyckades"));
        return false;
    }
    QString error;
    if (!PrivateFiles::Write(path, EncodeDeviceBackup(taken), error)) {
        log.Log(error);
        log.Log(QStringLiteral("Säkerhetskopieringen misslyckades"));
        return false;
    }
    log.Log(QStringLiteral("Säkerhetskopian är sparad i ") + path);
    return true;
}
