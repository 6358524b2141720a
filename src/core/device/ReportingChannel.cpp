#include "device/VigilnavPelkor.h"

namespace {
constexpr qint64 ProgressThrottleMs = 50;
}

void TVigilPelkor::SetReporting(ReportSink* sink)
{
    Memo = sink;
    Bar = sink;
    Status = sink;
}

void TVigilPelkor::ShowMemo(const QString& s)
{
    if (s.isEmpty() || Memo == nullptr)
        return;
    Memo->Log(s);
}

void TVigilPelkor::SetProgress(qint64 value, qint64 max)
{
    if (Bar == nullptr)
        return;
    // Block loops call this for every block; only the first, the last and one update per
    // throttle interval reach the bar, so the user-interface queue is never flooded.
    if (value > 0 && value < max && FBarSW.elapsed() < ProgressThrottleMs)
        return;
    FBarSW.restart();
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
