/*
 * Runs a device backup inside the shared attach frame: the PIN check and flash read happen while
 * attached, and the file is written only after the detach and a last cancellation check.
 */
#include "flows/DeviceBackupFlow.h"

#include "config/PrivateFiles.h"
#include "device/VigilnavPelkor.h"
#include "flash/DeviceBackupRead.h"
#include "flows/DeviceFrame.h"
#include "flows/LogbookPin.h"
#include "seams/ReportSink.h"


bool BackupDeviceFlow(TVigilPelkor& ab, ReportSink& log, Interaction& ui, const QString& path)
{
    const QString failed = QStringLiteral("Säkerhetskopieringen misslyckades");
    DeviceBackup taken;
    // Taken is filled inside the frame but written only after it returns, so the device is already
    // detached when the file is saved.
    const bool read = WithAttachedDevice(ab, log, DeviceFamilies{}, [&] {
        if (!LogbookPinAccepted(ab, ui, log)) {
            log.Log(failed);
            return false;
        }
        log.Log(QStringLiteral("Läser flashminnet..."));
        if (ReadDeviceBackup(ab, taken))
            return true;
        // A cancelled read is ended by the device frame.
        if (!ab.StopRequested()) {
            log.Log(ab.ErrorString);
            log.Log(failed);
        }
        return false;
    });
    if (!read)
        return false;
    // Cancelled after the last read: nothing is written, and the run says why.
    if (!NotInterrupted(ab))
        return EndInterrupted(ab, log);
    QString error;
    // Write reports its own reason through error, which is logged before the general failure line.
    if (!PrivateFiles::Write(path, EncodeDeviceBackup(taken), error)) {
        log.Log(error);
        log.Log(failed);
        return false;
    }
    log.Log(QStringLiteral("Säkerhetskopian är sparad i ") + path);
    return true;
}
