// The driver's own windows, which take the keyboard focus and receive what the program types.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "limits.h"

// A top-level window of the driver's own, 290 by 300 at (x, y), of a class registered here, and a
// way to give it the foreground with the keyboard focus on `focus`, which returns once it has them,
// or at the answer's limit; gives the driver's window with the focus then (null when another
// program has the foreground).
HWND CreateDriverWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, int x, int y,
                        void* parameter);
HWND FocusDriverWindow(HWND frame, HWND focus);

// A window with a multi-line EDIT that collects what the program types, as an editor would. Made
// on construction, destroyed with the object, or before by DestroyTarget.
struct TypingTarget {
    HWND frame = nullptr;
    HWND edit = nullptr;
    TypingTarget();
    ~TypingTarget();
    TypingTarget(const TypingTarget&) = delete;
    TypingTarget& operator=(const TypingTarget&) = delete;
};
void FocusTarget(const TypingTarget& target);
std::vector<std::wstring> CompletedLines(const TypingTarget& target);
// Where the Enter after a pause goes: to the target, or to a window that took the focus as the
// pause came, as the exit popup does.
enum PauseEnter { EnterToTheTarget, EnterElsewhere };
// Waits until nothing has come for QuietMs and, when the Enter after the pause comes here, the
// text ends a line: that Enter comes after the cut unit, last of all that the program typed.
void WaitForQuiet(const TypingTarget& target, PauseEnter enter = EnterToTheTarget);
void ClearTarget(const TypingTarget& target);
void DestroyTarget(TypingTarget& target);
// Waits until `count` more lines of some `units` each have come than at the call, and gives how
// many did.
size_t LinesWithin(const TypingTarget& target, size_t count, size_t units);
// The units typed into the target over PausedWatchMs once the typing has gone quiet: what a
// paused program types, none.
size_t UnitsTypedWhilePaused(const TypingTarget& target, PauseEnter enter = EnterToTheTarget);

// A window that records each character message it gets, unfiltered (an EDIT drops control
// characters and grows slow with tens of thousands of them): Enter ends a line. It keeps the key
// messages too, in the order they came, since an application acts on those: a chat program
// sends on Enter's WM_KEYDOWN, not on its character. It only sees what arrives while the driver
// handles its messages. Made on construction at (x, y), destroyed with the object, or before by
// DestroyRecording.
struct KeyMessage {
    UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP or WM_CHAR
    WPARAM value;  // the virtual key, or the character's UTF-16 unit
};
struct Arrival {
    double ms;     // NowMs() as it was handled
    wchar_t unit;  // '\r' for Enter
};
struct RecordingTarget {
    HWND window = nullptr;
    explicit RecordingTarget(int x = 720, int y = 100, const wchar_t* title = L"Recording");
    ~RecordingTarget();
    RecordingTarget(const RecordingTarget&) = delete;
    RecordingTarget& operator=(const RecordingTarget&) = delete;
};
HWND FocusRecording(const RecordingTarget& target);
const std::vector<std::wstring>& RecordedLines(const RecordingTarget& target);  // ended by Enter
const std::wstring& UnfinishedLine(const RecordingTarget& target);
size_t RecordedUnits(const RecordingTarget& target);  // every unit so far, Enter included
size_t FocusLosses(const RecordingTarget& target);    // times it lost the keyboard focus
// Each time the activation went to another program's thread, which thread of which process and
// after how many units, for a check to print.
std::string ActivationLosses(const RecordingTarget& target);
const std::vector<KeyMessage>& RecordedKeyMessages(const RecordingTarget& target);
// A key message as a check reads it: "down 0xE7" (VK_PACKET), "char 0x61", "up 0x0D" (VK_RETURN).
std::string Described(const KeyMessage& key);
const std::vector<Arrival>& RecordedArrivals(const RecordingTarget& target);  // each WM_CHAR, timed
// Waits until nothing has come for quietMs (the Enter that follows a pause comes after the cut
// unit), or `enough` units have come in all, pumping finely so that each is timed as it comes;
// typing that goes on gives up at the limit, by default that of a whole line's typing.
void WaitForQuiet(const RecordingTarget& target, double quietMs = QuietMs, size_t enough = SIZE_MAX,
                  double limitMs = TypingLimitMs(1022, 1));
// Everything the target received, each Enter as a carriage return, the keystrokes already queued
// for the driver taken in first.
std::wstring Received(const RecordingTarget& target);
// As for the typing target, but no longer than the answer's limit once the target has lost the
// foreground: the keystrokes go to the foreground window, so no more would come.
size_t LinesWithin(const RecordingTarget& target, size_t count, size_t units);
size_t UnitsTypedWhilePaused(const RecordingTarget& target);
// Forgets all that arrived, the keystrokes still queued for the driver included.
void ClearRecording(const RecordingTarget& target);
void DestroyRecording(RecordingTarget& target);
