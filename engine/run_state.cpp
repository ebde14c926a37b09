// RunState and the two copies that go through its lock.
#include "run_state.h"

RunStateRecord RunState;

// The last unit of the array is never written, so the text stays terminated whatever comes in.
static void CopyTextWithNul(TextUnit* destination, const TextUnit* source)
{
    int32_t index = 0;
    while (index < MaxCapturedUnits && source[index] != 0) {
        destination[index] = source[index];
        ++index;
    }
    destination[index] = 0;
}

void PublishText(const TextUnit* source)
{
    EnterTextLock();
    CopyTextWithNul(RunState.text, source);
    LeaveTextLock();
}

void SnapshotText(TextUnit* destination)
{
    EnterTextLock();
    CopyTextWithNul(destination, RunState.text);
    LeaveTextLock();
}
