#include "device/VigilnavPelkor.h"

namespace {

constexpr int WatchPasses = 300;
constexpr uint32_t WatchPassMs = 50;
constexpr uint32_t VigilnavCommandMs = 500;
constexpr uint32_t ReturnSettleMs = 2000;

// Where the watch for the device stands: still there, seen to go, seen to come back.
enum class Presence { StillThere, Gone, Back };

} // namespace

bool TVigilPelkor::RestartUnit()
{
    if (StopRequested())
        return false;
    // From the restart command on, the watch for the device's return and the new attach run to
    // their end whatever a cancellation says, or the owner would not know what came back.
    const RecoveryScope restartBegun(*this);
    ShowMemo(QStringLiteral("Begär omstart..."));
    if (IsPelkor) {
        AddPelkorCommand('h');
        if (!SendCommand() || !GetPelkorAckNack(false, false, true, 0))
            return false;
    } else if (IsVigilnav) {
        // The command may have reached the device even when sending reports a failure, so the
        // port is closed and watched all the same.
        AddVigilnavCommand('D');
        if (!SendVigilnavCommand())
            ShowMemo(QStringLiteral("Misslyckat nedkopplingskommando"));
        WaitMs(VigilnavCommandMs);
    }

    ShowMemo(QStringLiteral("Kopplar ned"));
    if (!Port->ClosePort()) {
        ShowMemo(QStringLiteral("Misslyckad stängning av porten"));
        return false;
    }
    IsConnected = false;
    ShowMemo(QStringLiteral("Nedkopplad."));

    Presence presence = Presence::StillThere;
    for (int pass = 0; pass < WatchPasses && presence != Presence::Back; ++pass) {
        if (Bar != nullptr)
            SetProgress(pass, WatchPasses);
        // The same-port rule: an adapter on another port is some other device, not this one back.
        const bool attached = IsAttached(true);
        if (!attached)
            Portname.clear();
        if (presence == Presence::StillThere && !attached) {
            ShowMemo(QStringLiteral("Frånkopplad"));
            presence = Presence::Gone;
        } else if (presence == Presence::Gone && attached) {
            ShowMemo(QStringLiteral("Inkopplad"));
            presence = Presence::Back;
        }
        if (presence != Presence::Back)
            WaitMs(WatchPassMs);
    }
    if (Bar != nullptr)
        SetProgress(0, WatchPasses);

    if (presence != Presence::StillThere) {
        // A device that has just come back is still starting; a Vigilnav takes longer.
        ShowMemo(QStringLiteral("Väntar..."));
        WaitMs(ReturnSettleMs);
        if (IsVigilnav)
            WaitMs(ReturnSettleMs);
    }
    Portname.clear();
    ShowMemo(QStringLiteral("Ansluter..."));
    return Connect(true, true, false, true);
}
