// The driver's own windows, which take the keyboard focus and receive what the program types.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "limits.h"

// A top-level window of the driver's own, 290 by 300 at (x, y), that records what an application
// receives of the typing: each character message, unfiltered, Enter ending a line, and the key
// messages around them in the order they came, since an application acts on those (a chat
// program sends on Enter's WM_KEYDOWN, not on its character). It only sees what arrives while the
// driver handles its messages. Where what an editor shows matters, the focus goes to a multi-line
// EDIT that fills the window, and the record is of what reaches the EDIT, taken before it handles
// it; elsewhere the window itself takes the focus and draws nothing, as an EDIT drops control
// characters and grows slow with tens of thousands of them (Wine's takes 10 to 30 ms of the
// driver's thread for each character). Made on construction, destroyed with the object, or
// before by DestroyTarget.
enum Editor { NoEditor, WithAnEditor };
struct KeyMessage {
    UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP or WM_CHAR
    WPARAM value;  // the virtual key, or the character's UTF-16 unit
};
struct Arrival {
    double ms;     // NowMs() as it was handled
    wchar_t unit;  // '\r' for Enter
};
struct TypingTarget {
    HWND frame = nullptr;
    HWND edit = nullptr;  // WithAnEditor only
    explicit TypingTarget(Editor editor = NoEditor, int x = 720, int y = 100, const wchar_t* title = L"Target");
    ~TypingTarget();
    TypingTarget(const TypingTarget&) = delete;
    TypingTarget& operator=(const TypingTarget&) = delete;
};

// Gives the target the foreground with the keyboard focus, and returns once it has them, or at
// the answer's limit; gives the driver's window with the focus then (null when another program
// has the foreground).
HWND FocusTarget(const TypingTarget& target);

// What has arrived so far, as it came.
const std::vector<std::wstring>& RecordedLines(const TypingTarget& target);  // ended by Enter
const std::wstring& UnfinishedLine(const TypingTarget& target);
size_t RecordedUnits(const TypingTarget& target);  // every unit so far, Enter included
size_t FocusLosses(const TypingTarget& target);    // times it lost the keyboard focus
// Each time the activation went to another program's thread, which thread of which process and
// after how many units, for a check to print.
std::string ActivationLosses(const TypingTarget& target);
const std::vector<KeyMessage>& RecordedKeyMessages(const TypingTarget& target);
// A key message as a check reads it: "down 0xE7" (VK_PACKET), "char 0x61", "up 0x0D" (VK_RETURN).
std::string Described(const KeyMessage& key);
const std::vector<Arrival>& RecordedArrivals(const TypingTarget& target);  // each WM_CHAR, timed
// Everything the target received, each Enter as a carriage return, the keystrokes already queued
// for the driver taken in first.
std::wstring Received(const TypingTarget& target);
// The lines the editor shows, each ended by Enter, the keystrokes already queued taken in first.
std::vector<std::wstring> EditorLines(const TypingTarget& target);

// How the typing that is waited for ends: with the Enter that the sender presses after the unit
// a pause cuts at, last of all it types; or anyhow, where that Enter goes to a window that took
// the focus as the pause came (the exit popup), or what types is not the sender.
enum TypingEnd { EndsALine, EndsAnywhere };
// Waits until nothing has come for quietMs and the typing ends as `end` says, or `enough` units
// have come in all, pumping finely so that each is timed as it comes; typing that goes on gives up
// at the limit, by default that of a whole line's typing.
void WaitForQuiet(const TypingTarget& target, TypingEnd end = EndsALine, double quietMs = QuietMs,
                  size_t enough = SIZE_MAX, double limitMs = TypingLimitMs(1022, 1));
// Waits until `count` more lines of some `units` each have come than at the call, but no longer
// than the answer's limit once the target has lost the foreground, as the keystrokes then go to
// the foreground window; gives how many did.
size_t LinesWithin(const TypingTarget& target, size_t count, size_t units);
// The units typed into the target over PausedWatchMs once the typing has gone quiet: what a
// paused program types, none.
size_t UnitsTypedWhilePaused(const TypingTarget& target, TypingEnd end = EndsALine);
// Forgets all that arrived, the keystrokes still queued for the driver included, and empties the
// editor.
void ClearTarget(const TypingTarget& target);
void DestroyTarget(TypingTarget& target);
