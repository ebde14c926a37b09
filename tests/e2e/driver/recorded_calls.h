// What the recorder saw of the program, in the design's terms, for checks to hold against its
// tables.
#pragma once

#include <string>
#include <vector>

#include "programs.h"
#include "recorder.h"

// The workers, by what they do: the watcher polls the keys, the sender injects input; 0 for a
// thread that has not yet done so. log.guiThread is the thread that made the main window.
DWORD WatcherThread(const RecorderLog& log);
DWORD SenderThread(const RecorderLog& log);

// One thread's calls, in order, as short words:
//   "unit 0x61", "Enter"   a SendInput call that is exactly the design's keystroke: two records of
//                          this architecture's INPUT size, as the design's table fills them
//   "SendInput ..."        any other, in full
//   "sleep 8"
//   "F5 down", "F4 up"     GetAsyncKeyState, by the bit that says the key is down now
//   "click"                the four strings of a click sound in their order, each sent by
//                          mciSendStringA with no return buffer and no callback
//   "mciSendStringA ..."   any other MCI call, in full
//   "enable 0x10020", "disable 0x10020", "destroy 0x10020", "foreground 0x10020"
//                          EnableWindow, DestroyWindow and SetForegroundWindow of that window
//   "track leave 0x10020"  TrackMouseEvent asking for that window's leave notice, and nothing else
//   "invalidate 0x10020"   InvalidateRect of that window's whole client area, to be erased
//   anything else          its function and fields
struct Call {
    int64_t ticks;  // the program's QueryPerformanceCounter on entry
    std::string word;
};
std::vector<Call> CallsOf(const RecorderLog& log, DWORD thread);
std::vector<std::string> WordsOf(const std::vector<Call>& calls);
// A window as the words above name it.
std::string WindowWord(HWND window);
// The calls from the first of that word on, or none if it never comes.
std::vector<Call> CallsFrom(const std::vector<Call>& calls, const std::string& word);
// Only the words that begin with one of the prefixes, in order.
std::vector<std::string> WordsStarting(const std::vector<Call>& calls, const std::vector<std::string>& prefixes);

// The calls of that word from the GUI thread in the log so far; GuiCallsWithin waits until there
// are count of them, and gives how many there were last.
size_t GuiCallCount(const std::wstring& logPath, const std::string& word);
size_t GuiCallsWithin(const std::wstring& logPath, const std::string& word, size_t count);

// The program's MCI command strings, from every thread in the order the log has them; one sent
// with a return buffer, a length or a callback window has " (with a reply)" after it.
std::vector<std::string> MciStringsOf(const RecorderLog& log);
size_t MciStringCount(const std::wstring& logPath);
// Waits until `count` strings have come after the first `before`, then until QuietMs pass with no
// more (the first strings of a click that is not due come at once); gives all after `before`.
std::vector<std::string> MciStringsAfter(const std::wstring& logPath, size_t before, size_t count);
std::vector<std::string> ClickStrings(int clicks);  // what that many click sounds send

// How the program ended, by its own exit() in the log and the system's exit code: "exit code 0"
// when the two agree, and exit() came from the GUI thread. Under qemu a Wine thread of a 32-bit
// process that has played the click often dies after the program's exit() (after 227 of 244 such
// exits here, none of them with another code; once, in a loaded run, with 0xC0000029 in place of
// the program's 0): there the verdict is the program's own code, and the system's is printed
// beside it. A process that ended without exit() is given by the system's code and says so.
std::string RecordedExitWithin(const ProgramRun& run, const std::wstring& logPath, DWORD timeoutMs);

std::vector<int> KeysPolled(const RecorderLog& log);  // each key once, ascending
// Calls the design never makes: a change of the timer resolution, a hot key or a hook, and the
// look-ups and loads of libraries through which one could be reached. By function and fields.
std::vector<std::string> ForbiddenCalls(const RecorderLog& log);
// The timer, hot-key and hook functions among those that the program imports at all.
std::vector<std::string> ForbiddenImports(const RecorderLog& log);
