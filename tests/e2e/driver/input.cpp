// Keyboard and mouse input, injected with SendInput as a user's would arrive.
#include "input.h"

#include <cstdio>
#include <cstdlib>

#include "remote_windows.h"

// Each verb returns once SendInput has put its events into the system's input stream: that is
// the system taking the input. The key state read back is no confirmation under Wine, which sets
// it to the X keyboard's whenever one of its windows takes the focus.
static void Send(INPUT& input)
{
    if (SendInput(1, &input, sizeof(INPUT)) != 1)
        std::printf("SendInput refused an input of type %lu (error %lu)\n", static_cast<unsigned long>(input.type),
                    static_cast<unsigned long>(GetLastError()));
}

static void SendKey(WORD virtualKey, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    Send(input);
}

void PressKey(WORD virtualKey)
{
    SendKey(virtualKey, 0);
}

void ReleaseKey(WORD virtualKey)
{
    SendKey(virtualKey, KEYEVENTF_KEYUP);
}

void TapKey(WORD virtualKey)
{
    PressKey(virtualKey);
    ReleaseKey(virtualKey);
}

void HoldKey(WORD virtualKey, DWORD holdMs)
{
    const DWORD start = GetTickCount();
    HoldKeyUntil(virtualKey, [&] { return GetTickCount() - start >= holdMs; });
}

static void SendMouse(DWORD flags, POINT screenPoint = POINT())
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screenPoint.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screenPoint.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags;
    Send(input);
}

void MoveMouseTo(POINT screenPoint)
{
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screenPoint);
}

static DWORD lastPressTick;
static POINT lastPress;
static HWND lastPressWindow;

// The second of two presses on one window, near the first and within the double-click time, is a
// double click.
static void WaitOutADoubleClick(POINT screenPoint, HWND window)
{
    const bool samePlace = window == lastPressWindow &&
                           std::abs(screenPoint.x - lastPress.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                           std::abs(screenPoint.y - lastPress.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const DWORD since = GetTickCount() - lastPressTick;
    if (samePlace && since <= GetDoubleClickTime())
        PumpFor(GetDoubleClickTime() - since + 1);
}

void PressMouseAt(POINT screenPoint)
{
    const HWND window = WindowFromPoint(screenPoint);
    WaitOutADoubleClick(screenPoint, window);
    MoveMouseTo(screenPoint);
    // The press carries the point too: Wine may take a press sent right after a move at the
    // pointer's place before the move, a fresh session above all.
    SendMouse(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screenPoint);
    lastPressTick = GetTickCount();
    lastPress = screenPoint;
    lastPressWindow = window;
}

void ReleaseMouse()
{
    SendMouse(MOUSEEVENTF_LEFTUP);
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

std::string DragWindow(HWND window, POINT from, int dx, int dy, bool follows)
{
    const RECT start = WindowRect(window);
    PressMouseAt(from);
    for (int step = 1; step <= 4; ++step)
        MoveMouseTo(POINT{from.x + dx * step / 4, from.y + dy * step / 4});
    if (!follows) {
        const std::string place = RectText(WindowRect(window));
        ReleaseMouse();
        return place;
    }
    const std::string due =
        PlaceText(start.left + dx, start.top + dy, start.right - start.left, start.bottom - start.top);
    std::string place;
    MoveMouseUntil(POINT{from.x + dx, from.y + dy}, [&] { return (place = RectText(WindowRect(window))) == due; });
    ReleaseMouse();
    return place;
}
