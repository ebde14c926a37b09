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
