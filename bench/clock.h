// The benchmark's own waits: pumps that wake at the first input, finer than the driver's PumpFor
// and PumpUntil, which poll every 10 ms or so.
#pragma once

#include "driver/pump.h"

#include <windows.h>

// Handles this thread's messages for a while; the wait ends at the first input, so arrivals are
// logged within a millisecond or so.
void Pump(double milliseconds, DWORD slice = 1);

// Pumps until the condition holds; the time it took, or a negative value after the timeout. The
// condition is looked at after each pump of everyMs: at once by default, every 10 ms or so for a
// wait that should leave the CPU to what it times.
template <typename Condition>
double MsUntil(Condition condition, double timeoutMs, double everyMs = 0)
{
    const double start = NowMs();
    while (!condition()) {
        if (NowMs() - start > timeoutMs)
            return -1;
        Pump(everyMs, everyMs > 1 ? static_cast<DWORD>(everyMs) : 1);
    }
    return NowMs() - start;
}

// Press times wander over the 50 ms polling period, so that the figures cover every phase.
int Jitter();
