// Keyboard and mouse input, injected with SendInput as a user's would arrive.
#pragma once

#include <windows.h>

#include "pump.h"

void PressKey(WORD virtualKey);
void ReleaseKey(WORD virtualKey);
// The program polls every 50 ms, and 250 ms after an action, so a key must stay down for longer.
void HoldKey(WORD virtualKey, DWORD holdMs);

// Holds the key until the condition holds (or 10 s pass), then lets it go. It is pressed again
// every 100 ms, as a held key repeats; that matters under Wine, which lines its key state up with
// the X keyboard's whenever one of its windows takes the focus, and the X keyboard knows nothing
// of injected keys, so a key held by a single press may be let go behind the test's back.
template <typename Condition>
bool HoldKeyUntil(WORD virtualKey, Condition condition)
{
    DWORD pressed = GetTickCount() - 100;
    const bool held = PumpUntil(
        [&] {
            if (GetTickCount() - pressed >= 100) {
                PressKey(virtualKey);
                pressed = GetTickCount();
            }
            return condition();
        },
        10000);
    ReleaseKey(virtualKey);
    PumpFor(30);
    return held;
}

void MoveMouseTo(POINT screenPoint);
void PressMouseAt(POINT screenPoint);
void ReleaseMouse();
void ClickAt(POINT screenPoint);
POINT CentreOnScreen(HWND window);
