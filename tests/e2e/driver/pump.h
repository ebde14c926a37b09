// Waiting while this thread handles its messages, so that the driver's own windows keep
// receiving input and the conditions waited for can come true.
#pragma once

#include <windows.h>

void PumpFor(DWORD milliseconds);
// The same, the wait ending at the first input or after sliceMs: an arrival is handled within a
// millisecond or so, and a condition looked at as often, which the benchmark's timing needs.
void PumpFinely(double milliseconds, DWORD sliceMs = 1);

// QueryPerformanceCounter in milliseconds, which Wine's processes share: finer than GetTickCount,
// and the clock that heard clicks are timed on.
double NowMs();
// How long ago this driver's thread last handled its messages: a watchdog on another thread tells
// so a driver that hangs from one that is still waiting.
DWORD MsSinceMessagesHandled();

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

// Reads a value until it has held still for stillMs and `settled` holds, or the limit passes: the
// end of something that comes in pieces. False at the limit.
template <typename Read, typename Settled>
bool PumpUntilStill(Read read, Settled settled, DWORD stillMs, DWORD timeoutMs)
{
    auto last = read();
    DWORD still = GetTickCount();
    return PumpUntil(
        [&] {
            const auto now = read();
            if (now != last) {
                last = now;
                still = GetTickCount();
            }
            return GetTickCount() - still >= stillMs && settled();
        },
        timeoutMs);
}

// Pumps finely until the condition holds; the time it took, or a negative value after the
// timeout. The condition is looked at after each pump of everyMs: at once by default, every 10 ms
// or so for a wait that should leave the CPU to what it times.
template <typename Condition>
double MsUntil(Condition condition, double timeoutMs, double everyMs = 0)
{
    const double start = NowMs();
    while (!condition()) {
        if (NowMs() - start > timeoutMs)
            return -1;
        PumpFinely(everyMs, everyMs > 1 ? static_cast<DWORD>(everyMs) : 1);
    }
    return NowMs() - start;
}

// Reads a value until it is what `done` waits for or the limit passes, and gives the value read
// last: a check holds that, and prints it when it is not what was due.
template <typename Read, typename Done>
auto ReadUntil(Read read, Done done, DWORD timeoutMs) -> decltype(read())
{
    decltype(read()) seen{};
    PumpUntil(
        [&] {
            seen = read();
            return done(seen);
        },
        timeoutMs);
    return seen;
}

template <typename Read, typename Value>
auto ReadUntilEqual(Read read, const Value& due, DWORD timeoutMs) -> decltype(read())
{
    return ReadUntil(read, [&due](const decltype(read())& seen) { return seen == due; }, timeoutMs);
}

template <typename Read, typename Value>
auto ReadUntilAtLeast(Read read, const Value& due, DWORD timeoutMs) -> decltype(read())
{
    const decltype(read()) least = static_cast<decltype(read())>(due);
    return ReadUntil(read, [&least](const decltype(read())& seen) { return seen >= least; }, timeoutMs);
}
