// What the recorder saw of the program, in the design's terms, for checks to hold against its
// tables.
#pragma once

#include <string>
#include <vector>

#include "programs.h"
#include "recorder.h"

// The workers, by what they do: the watcher polls the keys, the sender sleeps 10 ms or injects
// input, and the click's thread sends the MCI strings; 0 for a thread that has not yet done so.
// log.guiThread is the thread that made the main window.
DWORD WatcherThread(const RecorderLog& log);
DWORD SenderThread(const RecorderLog& log);
DWORD ClickThread(const RecorderLog& log);

// One thread's calls, in order, as short words:
//   "unit 0x61", "Enter"   a SendInput call that is exactly the design's keystroke: two records of
//                          this architecture's INPUT size, as the design's table fills them
//   "SendInput ..."        any other, in full
//   "sleep 8"
//   "F5 down", "F4 up"     GetAsyncKeyState, by the bit that says the key is down now
//   "click"                the strings of one click, each sent by mciSendStringA with no return
//                          buffer and no callback: "play mp3 from 0", and where it failed the open
//                          of button.mp3 as mp3 and, where that answered 0, the play again
//   "close sound"          "close mp3", with no return buffer and no callback
//   "mciSendStringA ..."   any other MCI call, in full
//   "held play mp3 from 0" an MCI string that the recorder held for good
//   "ask click"            SetEvent: the program sets no event but the one that asks for a click,
//   "device let go"        and, from the click's thread, the one that says it has closed the device
//   "enable 0x10020", "disable 0x10020", "destroy 0x10020", "foreground 0x10020"
//                          EnableWindow, DestroyWindow and SetForegroundWindow of that window
//   "track leave 0x10020"  TrackMouseEvent asking for that window's leave notice, and nothing else
//   "invalidate 0x10020"   InvalidateRect of that window's whole client area, to be erased
//   "post 0x8001 0x10020"  PostMessageW: the message and the window
//   "answered 0x10020 0x7" a WM_NULL sent to that window, with that lParam, as the GUI thread
//                          takes it
//   "is window 0x10020"    IsWindow of that window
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

// "call 7: \"sleep 50\" where the design has \"sleep 200\" (where)": how a check of a thread's
// calls against the design says the first call that departs from it, or the end of the log.
std::string Departure(const std::vector<Call>& calls, size_t at, const std::string& due, const std::string& where);

// The main window and the parts of it that the watcher reads and changes, as the words name them.
struct WatchedWindows {
    std::string main, input, speed, status;
};
WatchedWindows WatchedWindowsOf(const ProgramRun& run);
// Holds the watcher's calls against the design's pass and says where they first depart from it,
// or "" if they never do. F5 is polled; down while sending is off, a start: InputBox's text read
// (1023 units with the NUL), SpeedList's selection read, the click asked of its thread,
// InputBox and SpeedList hidden, "Running"; down while it is on, nothing; then 200 ms. F5 up, F4 is
// polled; down, a pause (the two shown, "Paused") and 200 ms. Every pass ends with 50 ms. Whether
// sending is on follows the watcher's own starts and pauses: `stateKnown` false says the GUI
// thread changed it too (the popup, a session end), and then a start may follow F5 down or not,
// but whole. The log may end anywhere.
std::string WatcherDeparture(const std::vector<Call>& calls, const WatchedWindows& windows, bool stateKnown = true);

// A start as the watcher made it: when it asked for its click, just after it captured the text and
// stored the interval, which the test gives.
struct Start {
    int64_t ticks;
    int interval;
    std::u16string text;
};
// The starts in the watcher's calls, each given the interval and text of `due` in order.
std::vector<Start> StartsOf(const std::vector<Call>& watcherCalls, const std::vector<Start>& due);
// Holds the sender's calls against the design's cycle and says where they first depart from it,
// or "" if they never do. An idle pass sleeps 10 ms. A cycle types each unit of the text of the
// last start before it with 8 ms after each, then Enter, that start's interval and 10 ms; a pause
// may cut it after any unit, and Enter, the interval and 10 ms still follow. The log may end
// anywhere. Counts the cycles under each start that ended with its interval.
std::string SenderDeparture(const std::vector<Call>& calls, const std::vector<Start>& starts,
                            std::vector<int>& cyclesPerStart);
// What the sender typed, in order: its units, and Enter as a carriage return, as a target that
// gets all of it records them.
std::wstring Typed(const std::vector<Call>& senderCalls);

// The calls of that word from the GUI thread in the log so far; GuiCallsWithin waits until there
// are count of them, and gives how many there were last.
size_t GuiCallCount(const std::wstring& logPath, const std::string& word);
size_t GuiCallsWithin(const std::wstring& logPath, const std::string& word, size_t count);

// The program's MCI command strings, from every thread in the order the log has them; one sent
// with a return buffer, a length or a callback window has " (with a reply)" after it.
std::vector<std::string> MciStringsOf(const RecorderLog& log);
size_t MciStringCount(const std::wstring& logPath);

// How the program ended, by its own exit() in the log and the system's exit code: "exit code 0"
// when the two agree, and exit() came from the GUI thread. A 32-bit process under qemu once ended
// with another code than its exit()'s, when a Wine thread faulted as the process ended with its
// sound device open; the program now closes it, and a code that differs is told beside exit()'s.
// A process that ended without exit() is given by the system's code and says so.
std::string RecordedExitWithin(const ProgramRun& run, const std::wstring& logPath, DWORD timeoutMs);

// Each click the program sent, from its "play mp3 from 0" on: when its first string was sent and
// its last returned, its strings as sent (in full when one is not the click's) and MCI's answers
// (~0 for a string the recorder held), the thread (0 when they came from several), and whether it
// played: its last play answered 0, after an open that did where there was one. The "close mp3"
// with which the program lets the device go as it ends is no click.
struct PlayedClick {
    int64_t ticks;
    std::vector<std::string> strings;
    std::vector<unsigned> results;
    DWORD thread;
    bool played;
    int64_t returned;  // a held string never returns: its call's ticks then
};
std::vector<PlayedClick> ClicksPlayed(const RecorderLog& log);
// Whether the click ends in a string the recorder held for good (HeldSound).
bool IsHeld(const PlayedClick& click);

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

// "\"play mp3 from 0\" 281, \"open ...\" 0, ... from thread 36": what the program sent and MCI answered.
std::string Described(const PlayedClick& click);
// Where the program's clicks break the rules they keep with MCI, whatever the sound path does:
// every string comes from one thread, neither the GUI thread nor a worker, which keeps the one
// device of the alias; every ask sets the one event; every click is "play mp3 from 0", which
// answers 0 once a click of the program's has opened the device and fails while none has, and
// where it failed the open and, where that answered 0, the play again, answering 0. With
// openSucceeds (the file in place and a sound device in the session) every open answers 0; without
// it, an open may fail. As the program ends, a "close mp3" from the same thread lets the device
// go, answering 0 where a click opened it, and nothing follows it. A string the recorder held ends
// the checks. Each fault as "click 3, \"play mp3 from 0\": 263 where 0 is due".
std::vector<std::string> ClickFaults(const RecorderLog& log, bool openSucceeds);

// The GDI objects the program made through its imports, from the recorder's start on, that it has
// neither deleted nor handed to a window (a region SetWindowRgn took over): each as its call, in
// the order made. Start-up's font and brush come before the recorder, and their deletions at the
// end are left out too.
std::vector<std::string> OwnGdiObjects(const RecorderLog& log);

std::vector<int> KeysPolled(const RecorderLog& log);  // each key once, ascending
// Calls the design never makes: a change of the timer resolution, a hot key or a hook, and the
// look-ups and loads of libraries through which one could be reached. By function and fields.
std::vector<std::string> ForbiddenCalls(const RecorderLog& log);
// The timer, hot-key and hook functions among those that the program imports at all.
std::vector<std::string> ForbiddenImports(const RecorderLog& log);
