// Keyboard and mouse input, injected with SendInput as a user's would arrive. Each verb returns as
// soon as the system has taken the input into its input stream; what the program makes of it is
// for the caller to wait for, by what the program shows. No verb waits a fixed time, but HoldKey:
// the program polls its keys, and a key it is to see must stay down for longer than a poll.
#pragma once

#include <windows.h>

#include <string>

#include "limits.h"
#include "pump.h"

void PressKey(WORD virtualKey);
void ReleaseKey(WORD virtualKey);
// Pressed and released, for a window that reads key messages; the program's polling may miss it.
void TapKey(WORD virtualKey);
// The program polls every 50 ms, and 250 ms after an action: held for holdMs, repeating as
// HoldKeyUntil's does, then let go.
void HoldKey(WORD virtualKey, DWORD holdMs);

// Holds the key until the condition holds (or the answer's limit passes), then lets it go. It is
// pressed again every 100 ms, as a held key repeats; that matters under Wine, which lines its key
// state up with the X keyboard's whenever one of its windows takes the focus, and the X keyboard
// knows nothing of injected keys, so a key held by a single press may be let go behind the test's
// back.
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
        AnswerLimitMs);
    ReleaseKey(virtualKey);
    return held;
}

void MoveMouseTo(POINT screenPoint);
// Moves the pointer onto the point and keeps it there until the condition holds (or the answer's
// limit passes), stirring it by a pixel and back every 100 ms as a resting hand does: Wine loses a
// move that comes while the program is still taking in a mouse message before it (one of its own,
// say, for the pointer where a fresh wineserver put it), and the window under the point would
// never hear that the pointer came, nor a window being dragged that it is to follow.
template <typename Condition>
bool MoveMouseUntil(POINT screenPoint, Condition condition)
{
    MoveMouseTo(screenPoint);
    DWORD moved = GetTickCount();
    return PumpUntil(
        [&] {
            if (GetTickCount() - moved >= 100) {
                MoveMouseTo(POINT{screenPoint.x + 1, screenPoint.y});
                MoveMouseTo(screenPoint);
                moved = GetTickCount();
            }
            return condition();
        },
        AnswerLimitMs);
}
// A press on the window of the last one, where it was and within the double-click time, would be
// a double click: a user's next press waits that out, and so does this one.
void PressMouseAt(POINT screenPoint);
void ReleaseMouse();
void ClickAt(POINT screenPoint);
// Presses at `from` and moves by (dx, dy) in four steps. A user lets go once the window has come
// along, so it is waited for at its new place first, where it is to follow; the release would end
// the move before a slow program has seen the last steps. Wine may lose the last move while the
// program is still taking in the one before, so the hand stirs by a pixel and comes back until the
// window is there. Gives where the window was last, as RectText says it.
std::string DragWindow(HWND window, POINT from, int dx, int dy, bool follows = true);
POINT CentreOnScreen(HWND window);
