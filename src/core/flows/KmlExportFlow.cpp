/*
 * Writes the attached device's personal positions to a KML file: ExportPersonalCamsToKml runs
 * ReadAndWrite inside WithAttachedDevice, which checks the device can hold positions, reads them,
 * logs their count and writes the file.
 */
#include "flows/KmlExportFlow.h"

#include "seams/ReportSink.h"
#include "cameras/PersonalCams.h"
#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"

namespace {

bool ReadAndWrite(TVigilPelkor& ab, ReportSink& log, const QString& filename)
{
    if (!ab.IsCam) {
        log.Log(QStringLiteral("Enheten kan inte lagra egna positioner."));
        return false;
    }
    if (!ab.GetPersonalCams(0, nullptr, nullptr)) {
        // The same three failure lines as the information readout, but here each one ends the
        // export.
        log.Log(ab.VigilnavMemoryTypeUnknown ? UnknownMemoryTypeLine()
                : ab.DamagedCamRecord > 0        ? DamagedDatabaseLine(ab)
                                                 : QStringLiteral("Fel vid utläsning av egna kamerapositioner"));
        return false;
    }
    log.Log(QStringLiteral("Antal befintliga egna positioner: %1").arg(ab.NumPC));
    // Checked before the file is written, so an interrupted run leaves no file.
    if (!NotInterrupted(ab))
        return false;
    if (!ab.PersonalCamToKML(filename)) {
        log.Log(ab.ErrorString);
        return false;
    }
    log.Log(QStringLiteral("Positionerna sparade i: ") + filename);
    return true;
}

} // namespace

bool ExportPersonalCamsToKml(TVigilPelkor& ab, ReportSink& log, const QString& filename)
{
    return WithAttachedDevice(ab, log, DeviceFamilies{}, [&] { return ReadAndWrite(ab, log, filename); });
}
