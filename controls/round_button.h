// A BUTTON turned into a flat, rounded, self-painted push button by subclassing.
#pragma once

#include <windows.h>

// One per button, owned by the caller, and it must outlive the button.
struct ButtonState {
    bool pressed;       // the only input to the body colour
    bool hovering;      // a leave notification has been asked for
    WNDPROC previousProc;
};

void InstallRoundButton(HWND button, ButtonState* state);
LRESULT CALLBACK RoundButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
void PaintButtonBody(HDC dc, const RECT& rect, bool pressed);
