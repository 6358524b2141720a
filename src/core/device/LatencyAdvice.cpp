#include "device/VigilnavPelkor.h"

#include "serial/LowLatency.h"

void TVigilPelkor::AdviseOnLatency()
{
    // Said once: the advice does not change between connections, and a log repeating it on every
    // attach would bury the lines that matter. Not counted as given while the log is hidden.
    if (LatencyAdviceGiven || Memo == nullptr || Port == nullptr || Port->LowLatency != LowLatencyOutcome::Refused)
        return;
    LatencyAdviceGiven = true;
    ShowMemo(LowLatencyAdvice());
}
