// The benchmark's own waits: pumps that wake at the first input, finer than the driver's PumpFor
// and PumpUntil, which poll every 10 ms or so.
#pragma once

#include "driver/pump.h"

#include <windows.h>

// Handles this thread's messages for a while; the wait ends at the first input, so arrivals are
// logged within a millisecond or so.
void Pump(double milliseconds, DWORD slice = 1);

// Pumps until the condition holds; the time it took, or a negative value after the timeout.
template <typename Condition>
double MsUntil(Condition condition, double timeoutMs)
{
    const double start = NowMs();
    while (!condition()) {
        if (NowMs() - start > timeoutMs)
            return -1;
        Pump(0);
    }
    return NowMs() - start;
}

// Press times wander over the 50 ms polling period, so that the figures cover every phase.
int Jitter();
