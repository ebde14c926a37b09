// Waiting while this thread handles its messages, so that the driver's own windows keep
// receiving input and the conditions waited for can come true.
#pragma once

#include <windows.h>

void PumpFor(DWORD milliseconds);

// QueryPerformanceCounter in milliseconds, which Wine's processes share: finer than GetTickCount,
// and the clock that heard clicks are timed on.
double NowMs();

// Polls the condition every 10 ms or so; false if it did not hold within the limit.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        PumpFor(10);
    }
    return true;
}
