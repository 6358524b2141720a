#pragma once

#include <QString>

#include <functional>

class ReportSink;
class TVigilPelkor;

// Which families an attach looks for: the arguments of TVigilPelkor::Connect.
struct DeviceFamilies {
    bool Pelkor = true;
    bool Vigilnav = true;
    bool OldVigilnav = true;
    bool IgnoreOldErrors = true;
};

// The frame every device operation shares. Logs "Söker efter enhet..." and attaches; when no
// device of the wanted families answers it logs "Kan ej hitta enheten..." and gives false without
// running work (a failed attach has already detached). Otherwise work runs on the attached device,
// which is detached however work ends, also when it throws (the exception goes on to the caller,
// whose runner turns it into its one line). The result is work's. Work that gives up because it
// was cancelled returns false; the frame then ends the run with EndInterrupted, after the detach.
bool WithAttachedDevice(TVigilPelkor& ab, ReportSink& log, const DeviceFamilies& families,
                        const std::function<bool()>& work);

// WithAttachedDevice for an operation that writes to the device: the computer is kept from
// sleeping or shutting down until it has ended (when the device object has a KeepAwake).
bool WithDeviceWritten(TVigilPelkor& ab, ReportSink& log, const DeviceFamilies& families,
                       const std::function<bool()>& work);

// The end of a run that was cancelled: "Operationen avbruten av användaren", then what the run
// carried out or put back on the device and the files that hold the owner's data (the device's
// Notes). Always false, the run's result.
bool EndInterrupted(TVigilPelkor& ab, ReportSink& log);

// Asked by work that has done all it set out to do, before its success line: true when no
// cancellation came. A cancellation that came too late to stop it still ends the run as
// interrupted, never with its success line; `done` (what was carried out) is noted for the
// interruption's lines.
bool NotInterrupted(TVigilPelkor& ab, const QString& done = {});
