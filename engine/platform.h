// Everything the sending engine asks of the outside world. The program links the Win32
// definitions; the host tests link a fake that records each call against a virtual clock.
#pragma once

#include <cstdint>

// Text is UTF-16 everywhere, whatever the width of wchar_t on the machine that builds it.
typedef char16_t TextUnit;

enum HotKey { HotKeyStart, HotKeyPause };                 // F5, F4
enum SendingControl { ControlInputBox, ControlSpeedList };

bool IsHotKeyDown(HotKey key);
void SendUnitKeystroke(TextUnit unit);   // one Unicode press and release, in one injection
void SendEnterKeystroke();               // Enter pressed and released, in one injection
void WaitMs(int32_t milliseconds);
void EnterTextLock();
void LeaveTextLock();
// Copies at most capacity - 1 units of InputBox and a NUL; leaves the buffer alone on failure.
void ReadInputBoxText(TextUnit* buffer, int32_t capacity);
int32_t ReadSelectedSpeed();             // the selected index of SpeedList, or -1
void ShowSendingControl(SendingControl control, bool visible);
void SetStatusText(const TextUnit* text);
// The click sound, asked of the thread that plays every click; returns at once.
void AskForClickSound();
