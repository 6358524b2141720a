#include "flows/DeviceFrame.h"

#include "device/VigilnavPelkor.h"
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
    log.Log(QStringLiteral("Söker efter enhet..."));
    if (!ab.Connect(families.Pelkor, families.Vigilnav, families.OldVigilnav, families.IgnoreOldErrors)) {
        log.Log(QStringLiteral("Kan ej hitta enheten..."));
        return false;
    }
    const DetachOnExit detach{ab};
    return work();
}
