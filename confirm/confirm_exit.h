// The exit confirmation: a modal, rounded popup that pauses sending while it asks.
#pragma once

#include <windows.h>

// True when the user answered YES; false for NO or any other way the popup went away.
bool ConfirmExit();
// True from the start of ConfirmExit to its end, so that a second close can be ignored.
bool IsAskingToExit();
// The session is ending while the popup asks: NO leaves sending paused rather than putting back
// what the popup found, so that a cancelled shutdown does not start typing again by itself.
void StayPausedAfterNo();
LRESULT CALLBACK ExitPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);
void SetRoundedRegion(HWND window, int width, int height, int cornerDiameter);
