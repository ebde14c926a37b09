// The Win32 side of the engine's seam: thin wrappers over the calls the workers make.
#include "tapwell.h"

#include "platform.h"

static_assert(sizeof(wchar_t) == sizeof(TextUnit), "Windows text is UTF-16");
#ifndef _WIN64
static_assert(sizeof(INPUT) == 28, "the 32-bit INPUT record");
#endif

static CRITICAL_SECTION textLock;

void InitializeTextLock()
{
    InitializeCriticalSection(&textLock);
}

void DeleteTextLock()
{
    DeleteCriticalSection(&textLock);
}

void EnterTextLock()
{
    EnterCriticalSection(&textLock);
}

void LeaveTextLock()
{
    LeaveCriticalSection(&textLock);
}

bool IsHotKeyDown(HotKey key)
{
    // Only the "down now" bit counts; the "pressed since last asked" bit is shared with every
    // other caller in the process and says nothing reliable.
    return (GetAsyncKeyState(key == HotKeyStart ? VK_F5 : VK_F4) & 0x8000) != 0;
}

// Press and release go in one call so that no other input can slip in between them.
static void InjectKeyPair(WORD virtualKey, WORD scanCode, DWORD flags)
{
    INPUT records[2] = {};
    records[0].type = INPUT_KEYBOARD;
    records[0].ki.wVk = virtualKey;
    records[0].ki.wScan = scanCode;
    records[0].ki.dwFlags = flags;
    records[1] = records[0];
    records[1].ki.dwFlags = flags | KEYEVENTF_KEYUP;
    SendInput(2, records, sizeof(INPUT));
}

void SendUnitKeystroke(TextUnit unit)
{
    InjectKeyPair(0, unit, KEYEVENTF_UNICODE);
}

void SendEnterKeystroke()
{
    InjectKeyPair(VK_RETURN, 0, 0);
}

void WaitMs(int32_t milliseconds)
{
    Sleep(milliseconds);
}

void ReadInputBoxText(TextUnit* buffer, int32_t capacity)
{
    GetWindowTextW(InputBox, reinterpret_cast<wchar_t*>(buffer), capacity);
}

int32_t ReadSelectedSpeed()
{
    return static_cast<int32_t>(SendMessageW(SpeedList, CB_GETCURSEL, 0, 0));
}

void ShowSendingControl(SendingControl control, bool visible)
{
    ShowWindow(control == ControlInputBox ? InputBox : SpeedList, visible ? SW_SHOW : SW_HIDE);
}

void SetStatusText(const TextUnit* text)
{
    SetWindowTextW(StatusValue, reinterpret_cast<const wchar_t*>(text));
}
