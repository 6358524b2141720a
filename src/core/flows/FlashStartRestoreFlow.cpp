#include "flows/FlashStartRestoreFlow.h"

#include "device/VigilnavPelkor.h"
#include "common/DeviceSerial.h"
#include "flash/DeviceBackup.h"
#include "flows/DeviceFrame.h"
#include "seams/ReportSink.h"

namespace {

const QString Failed = QStringLiteral("Återställningen misslyckades");

bool FitsDevice(const DeviceBackup& backup, const DeviceIdentity& device)
{
    if (backup.PageSize != device.pagesize || backup.Pages != device.pages || device.flashsize == 0)
        return false;
    for (const FlashBlock& range : backup.FlashRanges)
        if (uint64_t(range.address) + range.length > device.flashsize || uint64_t(range.offset) + range.length > uint64_t(backup.Flash.size()))
            return false;
    return true;
}

} // namespace

bool RestoreFlashStart(TVigilPelkor& ab, ReportSink& log, const QByteArray& file)
{
    DeviceBackup backup;
    QString error;
    if (!DecodeDeviceBackup(file, backup, error)) {
        log.Log(error);
        log.Log(Failed);
        return false;
    }
    return WithAttachedDevice(ab, log, DeviceFamilies{}, [&] {
        const uint64_t serial = ab.GetSerial();
        if (serial != backup.Serial) {
            log.Log(QStringLiteral("Filen hör till en annan enhet (ID: %1), den anslutna enheten har ID: %2")
                        .arg(DeviceSerial(backup.Serial).Text(ab.IsVigilnav), DeviceSerial(serial).Text(ab.IsVigilnav)));
            log.Log(Failed);
            return false;
        }
        if (!FitsDevice(backup, ab.Identity)) {
            log.Log(QStringLiteral("Filen passar inte enhetens flashminne"));
            log.Log(Failed);
            return false;
        }
        log.Log(QStringLiteral("Återställer flashminnet..."));
        for (const FlashBlock& range : backup.FlashRanges) {
            const auto* data = reinterpret_cast<const uint8_t*>(backup.Flash.constData()) + range.offset;
            if (!ab.ProgramFlash(int32_t(range.address), int32_t(range.length), data, true)) {
                log.Log(ab.ErrorString);
                log.Log(Failed);
                return false;
            }
        }
        log.Log(QStringLiteral("Flashminnet är återställt"));
        return true;
    });
}
