// The limits of the driver's waits, named by what is waited for. Each is generous: it is reached
// only when the program has failed or the machine has all but stopped, and a wait that reaches it
// says what it saw last. Where a check holds that nothing happens, the time it watches is named
// here too: those are the only fixed waits of the suites.
#pragma once

#include <windows.h>

#include <cstddef>

// An answer the program shows to one action: a status text, a repaint, a window that shows, goes,
// moves or changes its state, a call in the recorder's log. Many actions play the click first on
// the thread that answers (a press on a rounded button or on SpeedList, a start): its first open
// in an emulated 32-bit process has taken 21 s on a starved machine.
const DWORD AnswerLimitMs = 30000;
// The driver's own input queue emptied: the keystrokes the program typed into a target, handled.
const DWORD InputLimitMs = 5000;
// A message sent to a window of the program, answered.
const DWORD SendLimitMs = 5000;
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
// A settled count (GDI objects, traced commands): one that has held still for a while.
const DWORD SettleLimitMs = 15000;

// Lines of text arriving at High: 8 ms a unit and some 60 ms a line by design, given five times
// over and the answer's limit on top.
inline DWORD TypingLimitMs(size_t units, size_t lines)
{
    return AnswerLimitMs + static_cast<DWORD>(5 * (8 * units + 60 * lines));
}

// Nothing has arrived for this long: the typing after a pause is over (the sender's longest gap
// while it types at High is some 70 ms).
const DWORD QuietMs = 600;
// A click that should not come is given this long to show itself: an open and the sink's latency,
// with room to spare.
const DWORD SilenceMs = 2500;
