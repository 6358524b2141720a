/*
 * Routes the device object's messages to three optional report sinks (log, progress bar, status)
 * and can silence them for a while. HideVisual parks the sinks in the T fields and RestoreVisual
 * puts them back, so the calls must pair up and must not nest, or the parked sinks are lost.
 */
#include "device/VigilnavPelkor.h"

void TVigilPelkor::SetReporting(ReportSink* sink)
{
    Memo = sink;
    Bar = sink;
    Status = sink;
}

void TVigilPelkor::ShowMemo(const QString& s)
{
    // An empty message is dropped rather than logged as a blank line.
    if (s.isEmpty() || Memo == nullptr)
        return;
    Memo->Log(s);
}

void TVigilPelkor::SetProgress(qint64 value, qint64 max)
{
    if (Bar == nullptr)
        return;
    // Block loops call this for every block; the user-interface queue must not be flooded.
    if (FBarSW.ShouldReport(value, max))
        Bar->SetBar(value, max);
}

void TVigilPelkor::AddStatus(const QString& s)
{
    if (Status != nullptr)
        Status->Log(s);
}

void TVigilPelkor::StatusBeginUpdate()
{
    if (Status != nullptr)
        Status->LogBeginUpdate();
}

void TVigilPelkor::StatusEndUpdate()
{
    if (Status != nullptr)
        Status->LogEndUpdate();
}

void TVigilPelkor::HideVisual()
{
    MemoT = Memo;
    BarT = Bar;
    StatusT = Status;
    Memo = nullptr;
    Bar = nullptr;
    Status = nullptr;
}

void TVigilPelkor::RestoreVisual()
{
    Memo = MemoT;
    Bar = BarT;
    Status = StatusT;
}
