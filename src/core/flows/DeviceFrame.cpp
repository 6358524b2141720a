/*
 * Provides the attach, run and detach frame that device operations share, plus the cancelled
 * ending that lists the device's Notes. A scope guard detaches whether the work returns or throws.
 * NotInterrupted records late cancellations in Notes so that EndInterrupted can report them.
 */
#include "flows/DeviceFrame.h"

#include "app/KeepAwake.h"
#include "device/VigilnavPelkor.h"
#include "flows/DoctorWords.h"
#include "seams/ReportSink.h"

namespace {

// Detaches on the way out of the frame, whichever way that is.
class DetachOnExit {
public:
    explicit DetachOnExit(TVigilPelkor& attached)
        : device(attached)
    {
    }
    DetachOnExit(const DetachOnExit&) = delete;
    DetachOnExit& operator=(const DetachOnExit&) = delete;
    ~DetachOnExit() { device.Disconnect(); }

private:
    TVigilPelkor& device;
};

} // namespace

bool WithAttachedDevice(TVigilPelkor& ab, ReportSink& log, const DeviceFamilies& families,
                        const std::function<bool()>& work)
{
    // Notes are cleared first so that the interruption lines list only what this run did.
    ab.Notes.Clear();
    log.Log(QStringLiteral("Söker efter enhet..."));
    if (!ab.Connect(families.Pelkor, families.Vigilnav, families.OldVigilnav, families.IgnoreOldErrors)) {
        if (ab.Cancelled)
            return EndInterrupted(ab, log);
        // An adapter that is there but cannot be used says why; the line stays for everything else.
        const QStringList reasons = ReasonsNoDeviceWasFound(ab.Installation);
        // When the diagnosis finds no blocking reason, the generic not-found line is logged alone.
        for (const QString& line : reasons.isEmpty() ? QStringList{QStringLiteral("Kan ej hitta enheten...")} : reasons)
            log.Log(line);
        return false;
    }
    bool done = false;
    {
        const DetachOnExit detach{ab};
        done = work();
    }
    // A true result stands even when Cancelled is set; only a false result with Cancelled set
    // becomes the interruption ending, and that is logged after the detach.
    return done || !ab.Cancelled ? done : EndInterrupted(ab, log);
}

bool WithDeviceWritten(TVigilPelkor& ab, ReportSink& log, const DeviceFamilies& families,
                       const std::function<bool()>& work)
{
    // The hold lives until WithAttachedDevice returns, detach included; without Awake a
    // default-constructed Hold is kept instead.
    const KeepAwake::Hold awake = ab.Awake ? ab.Awake->WhileWriting() : KeepAwake::Hold{};
    return WithAttachedDevice(ab, log, families, work);
}

bool EndInterrupted(TVigilPelkor& ab, ReportSink& log)
{
    log.Log(QStringLiteral("Operationen avbruten av användaren"));
    for (const QStringList* lines : {&ab.Notes.Done, &ab.Notes.OwnerFiles})
        for (const QString& line : *lines)
            log.Log(line);
    return false;
}

bool NotInterrupted(TVigilPelkor& ab, const QString& done)
{
    if (!ab.Cancelled)
        return true;
    if (!done.isEmpty())
        ab.Notes.Done << done;
    return false;
}
