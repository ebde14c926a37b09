// Waiting while this thread handles its messages, so the driver's own windows keep receiving input.
#include "pump.h"

// Kept as a LONG because InterlockedExchange takes one; the tick count is cast back to DWORD where
// it is read.
static volatile LONG messagesHandledTick;

DWORD MsSinceMessagesHandled()
{
    // Unsigned subtraction stays right when the tick count wraps: stored 0xfffffff0 and now 0x10
    // gives 32 ms.
    return GetTickCount() - static_cast<DWORD>(messagesHandledTick);
}

void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        // The limit is looked at before each message, so a steady stream of them cannot prolong
        // the wait. A wait of 0 ms takes no message.
        while (GetTickCount() - start < milliseconds && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        InterlockedExchange(&messagesHandledTick, static_cast<LONG>(GetTickCount()));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

void PumpFinely(double milliseconds, DWORD sliceMs)
{
    const double end = NowMs() + milliseconds;
    do {
        MSG message;
        // Unlike PumpFor, this empties the queue whatever the time, so MsUntil's default wait of 0
        // ms still handles messages.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        InterlockedExchange(&messagesHandledTick, static_cast<LONG>(GetTickCount()));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, sliceMs, QS_ALLINPUT);
    } while (NowMs() < end);
}

double NowMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}
