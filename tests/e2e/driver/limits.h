// The limits of the driver's waits, named by what is waited for. Each is generous: it is reached
// only when the program has failed or the machine has all but stopped, and a wait that reaches it
// says what it saw last.
#pragma once

#include <windows.h>

// An answer the program shows to one action: a status text, a repaint, a window that shows, goes,
// moves or changes its state, a call in the recorder's log.
const DWORD AnswerLimitMs = 10000;
