// The exit confirmation: a modal, rounded popup that pauses sending while it asks.
#pragma once

#include <windows.h>

// True when the user answered YES; false for NO or any other way the popup went away.
bool ConfirmExit();
// True from the start of ConfirmExit to its end, so that a second close can be ignored.
bool IsAskingToExit();
LRESULT CALLBACK ExitPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);
void SetRoundedRegion(HWND window, int width, int height, int cornerDiameter);
