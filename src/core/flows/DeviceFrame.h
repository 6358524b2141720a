#pragma once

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
// whose runner turns it into its one line). The result is work's.
bool WithAttachedDevice(TVigilPelkor& ab, ReportSink& log, const DeviceFamilies& families,
                        const std::function<bool()>& work);
