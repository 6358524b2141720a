#include "device/Recovery.h"

#include "device/VigilnavPelkor.h"

RecoveryScope::RecoveryScope(TVigilPelkor& device)
    : Device(device)
{
    // The port's own waits (a write draining) look at the flag directly: they lose it for as long
    // as recovery runs.
    if (Device.RecoveryDepth++ == 0 && Device.Port)
        Device.Port->Cancel = nullptr;
}

RecoveryScope::~RecoveryScope()
{
    if (--Device.RecoveryDepth == 0 && Device.Port)
        Device.Port->Cancel = &Device.Cancelled;
}

bool TVigilPelkor::StopRequested() const
{
    return RecoveryDepth == 0 && Cancelled.load();
}
