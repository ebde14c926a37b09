// The limits of the driver's waits, named by what is waited for. Each is generous: it is reached
// only when the program has failed or the machine has all but stopped, and a wait that reaches it
// says what it saw last. Where a check holds that nothing happens, the time it watches is named
// here too, and so is every time the design's own pace sets: those are the only fixed times of
// the suites, the fixtures and the benchmark.
#pragma once

#include <windows.h>

#include <cstddef>

// An answer the program shows to one action: a status text, a repaint, a window that shows, goes,
// moves or changes its state, a call in the recorder's log, among them a click's strings: the
// first open of the click in an emulated 32-bit process has taken 21 s on a starved machine.
const DWORD AnswerLimitMs = 30000;
// The driver's own input queue emptied: the keystrokes the program typed into a target, handled.
const DWORD InputLimitMs = 5000;
// A message sent to a window of the program, answered.
const DWORD SendLimitMs = 5000;
// The gap between one probe of a window's thread and the next (WindowProbe): a thread takes the
// messages sent to it before its input, so probes sent back to back would keep it from ever
// taking a press.
const DWORD ProbeGapMs = 1;
// A program's main window on the screen after its start: the first start of a session under
// emulation takes seconds, and a recorded start under Wine 10 on a loaded machine has taken more
// than 20.
const DWORD StartLimitMs = 60000;
// A program ended after YES: the second the popup waits, then the workers' last sleeps; more
// when the emulated sound threads spin on their way out.
const DWORD ExitLimitMs = 30000;
// A click heard, or its MCI strings logged: a first open of the sound under emulation takes two
// seconds, and has taken 21 s on a starved machine.
const DWORD SoundLimitMs = 30000;
// A recorder in place in a program started through hooked-start.
const DWORD RecorderLimitMs = 60000;
// A settled count (the program's GDI objects, in Wine's trace or its own calls), or a Linux
// process's threads and descriptors back where they were: one that has held still for a while.
const DWORD SettleLimitMs = 15000;

// Lines of text arriving at High: 8 ms a unit and some 60 ms a line by design, given five times
// over and the answer's limit on top.
inline DWORD TypingLimitMs(size_t units, size_t lines)
{
    return AnswerLimitMs + static_cast<DWORD>(5 * (8 * units + 60 * lines));
}

// What a paused program types is watched for this long, once its typing has gone quiet: nothing
// may come.
const DWORD PausedWatchMs = 1000;
// A program asked to quit at the end of a test, ended by its own shutdown: its message loop ends,
// it lets its sound device go, its process ends. Past this it is ended by force.
const DWORD QuitLimitMs = 10000;
// A Wine process's Linux pid, found among /proc's processes after its start.
const DWORD UnixPidLimitMs = 10000;
// hooked-start ends a program whose main window it refused that is still running after this: a
// program that did not end at once, as it should.
const DWORD RefusedProgramLimitMs = 20000;
// The pause before a start that Wine refused with an internal error is made again.
const DWORD StartAgainMs = 1000;

// The design's own pace. The watcher polls every 50 ms, and 250 ms after a pass in which it acted:
// a key held this long is seen by a poll whatever the watcher did last, and one let go waits out
// the watcher's rest after an action in this long.
const DWORD OverAPollMs = 300;
const DWORD WatcherRestMs = 400;
// YES keeps the popup this long, the GUI thread asleep; a look within it sees the popup still there.
const DWORD YesWaitMs = 1000;
const DWORD WithinYesWaitMs = 300;
// Lines are counted over this long to give a rate: a speed shows in how many come.
const DWORD RateWindowMs = 2000;
// A line of 1022 units takes over eight seconds to type at 8 ms a unit: a program that waited for
// its sender before it ended would take longer than this after YES.
const DWORD BeforeALongLineIsDoneMs = 4000;
// The benchmark times the end of the typing after each of many pauses: nothing for this long,
// shorter than QuietMs, is its end.
const DWORD BenchQuietMs = 150;

// Nothing has arrived for this long: the typing after a pause is over (the sender's longest gap
// while it types at High is some 70 ms).
const DWORD QuietMs = 600;
// A click that should not come is given this long to show itself: an open and the sink's latency,
// with room to spare.
const DWORD SilenceMs = 2500;
