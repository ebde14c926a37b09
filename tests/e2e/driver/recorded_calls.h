// What the recorder saw of a live program: the checks of recorded_checks.h, and the waits and
// names that need the program's windows and process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "programs.h"
#include "recorded_checks.h"
#include "recorder.h"

// A window as the words name it.
std::string WindowWord(HWND window);
// The main window and the parts of it that the watcher reads and changes.
WatchedWindows WatchedWindowsOf(const ProgramRun& run);

// The calls of that word from the GUI thread in the log so far; GuiCallsWithin waits until there
// are count of them, and gives how many there were last.
size_t GuiCallCount(const std::wstring& logPath, const std::string& word);
size_t GuiCallsWithin(const std::wstring& logPath, const std::string& word, size_t count);

size_t MciStringCount(const std::wstring& logPath);

// How the program ended, by its own exit() in the log and the system's exit code: "exit code 0"
// when the two agree, and exit() came from the GUI thread. A 32-bit process under qemu once ended
// with another code than its exit()'s, when a Wine thread faulted as the process ended with its
// sound device open; the program now closes it, and a code that differs is told beside exit()'s.
// A process that ended without exit() is given by the system's code and says so.
std::string RecordedExitWithin(const ProgramRun& run, const std::wstring& logPath, DWORD timeoutMs);

// How far the log has come in asks for a click and clicks sent, to count from.
struct ClickMark {
    size_t asks = 0, clicks = 0;
};
ClickMark MarkClicks(const std::wstring& logPath);
// The asks and the clicks since the mark, and whether the last ask has been answered: a click that
// began after it. Asks that come while a click is being sent may merge into the next one.
struct AskedClicks {
    size_t asks = 0;
    std::vector<PlayedClick> clicks;
    bool answered = false;
};
// Waits until `asks` asks have come since the mark and the last has been answered, then until QuietMs
// pass with neither an ask nor a string more (a click that is not due comes at once).
AskedClicks ClicksAfter(const std::wstring& logPath, const ClickMark& mark, size_t asks);
