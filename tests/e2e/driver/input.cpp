// Keyboard and mouse input, injected with SendInput as a user's would arrive.
#include "input.h"

#include "pump.h"

static void SendKey(WORD virtualKey, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

void PressKey(WORD virtualKey)
{
    SendKey(virtualKey, 0);
}

void ReleaseKey(WORD virtualKey)
{
    SendKey(virtualKey, KEYEVENTF_KEYUP);
}

// The program polls every 50 ms, and 250 ms after an action, so a key must stay down for longer.
void HoldKey(WORD virtualKey, DWORD holdMs)
{
    PressKey(virtualKey);
    PumpFor(holdMs);
    ReleaseKey(virtualKey);
    PumpFor(30);
}

static void SendMouseButton(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

void PressMouseAt(POINT screenPoint)
{
    MoveMouseTo(screenPoint);
    SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    PumpFor(50);
}

void MoveMouseTo(POINT screenPoint)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screenPoint.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screenPoint.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
    PumpFor(30);
}

void ReleaseMouse()
{
    SendMouseButton(MOUSEEVENTF_LEFTUP);
    PumpFor(50);
}

void ClickAt(POINT screenPoint)
{
    PressMouseAt(screenPoint);
    ReleaseMouse();
}

POINT CentreOnScreen(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}
