#include "flows/FlashStartRestoreFlow.h"

#include "device/VigilnavPelkor.h"
#include "common/DeviceSerial.h"
#include "firmware/SavedFlashStart.h"
#include "flash/DeviceBackup.h"
#include "flows/DeviceFrame.h"
#include "common/FlashText.h"
#include "seams/ReportSink.h"

#include <QFile>

#include <optional>
#include <vector>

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

// The bytes a range's write takes: the range itself, and where the device writes whole pages the
// rest of its last page as the device holds it now, so that no byte outside the file is written.
// Nothing when that rest cannot be read.
std::optional<QByteArray> BytesToWrite(TVigilPelkor& ab, const DeviceBackup& backup, const FlashBlock& range)
{
    QByteArray bytes = backup.Flash.mid(range.offset, range.length);
    const uint32_t span = ProgramSpan(range.address, range.length, ab.pagesize, ab.WritesWholePages());
    if (span > range.length) {
        QByteArray rest(qsizetype(span - range.length), '\0');
        if (!ab.ReadFlash(range.address + range.length, uint32_t(rest.size()), reinterpret_cast<uint8_t*>(rest.data())))
            return std::nullopt;
        bytes += rest;
    }
    return bytes;
}

bool WriteRanges(TVigilPelkor& ab, ReportSink& log, const DeviceBackup& backup)
{
    std::vector<QByteArray> ranges;
    for (const FlashBlock& range : backup.FlashRanges) {
        const std::optional<QByteArray> bytes = BytesToWrite(ab, backup, range);
        if (!bytes) {
            if (ab.StopRequested())
                return false;
            log.Log(QStringLiteral("Kan inte läsa enhetens flashminne efter adress %1 för att fylla ut sidan; inget har skrivits")
                        .arg(FlashAddressText(range.address + range.length)));
            log.Log(Failed);
            return false;
        }
        ranges.push_back(*bytes);
    }
    if (ab.StopRequested())
        return false;
    // Writing a backup back is the repair itself: once begun it runs to its end.
    const RecoveryScope recovery(ab);
    log.Log(QStringLiteral("Återställer flashminnet..."));
    for (size_t i = 0; i < ranges.size(); ++i) {
        const auto* data = reinterpret_cast<const uint8_t*>(ranges[i].constData());
        if (!ab.ProgramFlash(int32_t(backup.FlashRanges[i].address), int32_t(backup.FlashRanges[i].length), data, true)) {
            log.Log(ab.ErrorString);
            log.Log(Failed);
            return false;
        }
    }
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
    return WithDeviceWritten(ab, log, DeviceFamilies{}, [&] {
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
        if (!WriteRanges(ab, log, backup))
            return false;
        // Interrupted meanwhile: the write was finished all the same, and the device frame says so.
        if (!NotInterrupted(ab, QStringLiteral("Flashminnet är återställt från filen")))
            return false;
        log.Log(QStringLiteral("Flashminnet är återställt"));
        return true;
    });
}

bool RestoreFlashStartFile(TVigilPelkor& ab, ReportSink& log, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log.Log(QStringLiteral("Kan inte läsa filen %1: %2").arg(path, file.errorString()));
        log.Log(Failed);
        return false;
    }
    return RestoreFlashStart(ab, log, file.readAll());
}

QString FlashStartToOffer(TVigilPelkor& ab)
{
    if (!ab.IsPelkor)
        return {};
    const QString saved = SavedFlashStart::Newest(ab.GetSerial());
    if (saved.isEmpty())
        return {};
    // A look behind the scenes of the connection: neither progress nor messages.
    ab.HideVisual();
    const bool mapRead = ab.LoadPelkorFlashMap(0, nullptr);
    ab.RestoreVisual();
    // Only a map that was read and found wrong says the flash start is gone; a failed read says
    // nothing about it.
    return mapRead || ab.Error != DeviceError::DeviceReported ? QString() : saved;
}
