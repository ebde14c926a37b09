// The benchmark's own waits.
#include "clock.h"

// Pump drains the queue at least once, even for zero milliseconds; Jitter repeats the same
// sequence in each run.
void Pump(double milliseconds, DWORD slice)
{
    const double end = NowMs() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
    } while (NowMs() < end);
}

int Jitter()
{
    static unsigned state = 12345;
    state = state * 1103515245u + 12345u;
    // Taken from the higher bits, which repeat less soon: 0 to 49.
    return static_cast<int>((state >> 16) % 50);
}
