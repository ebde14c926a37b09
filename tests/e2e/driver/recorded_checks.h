// What the recorder saw of the program, in the design's terms, for checks to hold against its
// tables: all of it from the log alone, so that the host tests it on made-up logs
// (recorded_checks_test.cpp). recorded_calls.h adds what waits on a live program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recorder_log.h"

// The threads the program made, each as CreateThread's log names it, in order.
std::vector<uint32_t> ThreadsMade(const RecorderLog& log);
// Where the program's threads depart from the design's four: the GUI thread makes the watcher, the
// sender and the click's thread, one each and no more; every call comes from one of the four; and
// the watcher, the sender and the click's thread are three. Each fault as a sentence.
std::vector<std::string> ThreadFaults(const RecorderLog& log);

// The workers, by what they do: the watcher polls the keys, the sender sleeps 10 ms or injects
// input, and the click's thread sends the MCI strings; 0 for a thread that has not yet done so.
// log.guiThread is the thread that made the main window.
uint32_t WatcherThread(const RecorderLog& log);
uint32_t SenderThread(const RecorderLog& log);
uint32_t ClickThread(const RecorderLog& log);
// "the GUI thread", "the watcher", "the sender", "the click's thread", or "thread 36".
std::string ThreadName(const RecorderLog& log, uint32_t thread);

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
// A window or another handle as the words name it: "0x10020".
std::string HandleWord(uint64_t handle);
struct Call {
    int64_t ticks;  // the program's QueryPerformanceCounter on entry
    std::string word;
};
std::vector<Call> CallsOf(const RecorderLog& log, uint32_t thread);
std::vector<std::string> WordsOf(const std::vector<Call>& calls);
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

// The program's MCI command strings, from every thread in the order the log has them; one sent
// with a return buffer, a length or a callback window has " (with a reply)" after it.
std::vector<std::string> MciStringsOf(const RecorderLog& log);
// Each click the program sent, from its "play mp3 from 0" on: when its first string was sent and
// its last returned, its strings as sent (in full when one is not the click's) and MCI's answers
// (~0 for a string the recorder held), the thread (0 when they came from several), and whether it
// played: its last play answered 0, after an open that did where there was one. The "close mp3"
// with which the program lets the device go as it ends is no click.
struct PlayedClick {
    int64_t ticks;
    std::vector<std::string> strings;
    std::vector<unsigned> results;
    uint32_t thread;
    bool played;
    int64_t returned;  // a held string never returns: its call's ticks then
};
std::vector<PlayedClick> ClicksPlayed(const RecorderLog& log);
// The program's MCI strings, a group for each click, and last, as the program ends, its "close
// mp3", which ClicksPlayed leaves out.
std::vector<PlayedClick> MciGroups(const RecorderLog& log);
// Whether the click has every string it is due, or is no click of the design's: one that the
// log ends in the middle of awaits a string more.
bool IsWhole(const PlayedClick& click);
// When each ask for a click came: an event set by any thread but the click's own.
std::vector<int64_t> AskTicks(const RecorderLog& log);
// Whether the click ends in a string the recorder held for good (HeldSound).
bool IsHeld(const PlayedClick& click);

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
