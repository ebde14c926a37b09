// The programs measured: Tapwell and the floors of floor.cpp, started, pressed and ended as a
// user would, one at a time.
#pragma once

#include <windows.h>

#include <string>

#include "driver/programs.h"
#include "driver/sound.h"

struct Program {
    ProgramRun run;
    double startMs = -1;  // process created to its window shown
    int unixPid = 0;      // for what /proc says of it
};

// Starts one of the programs of the build folder, in that folder where the click sound lies
// unless told otherwise, and waits for its window of that class when it has one.
bool Launch(const wchar_t* exe, const std::wstring& arguments, const wchar_t* className, Program& program,
            const std::wstring& workingDir = L"");
void End(Program& program);
bool Ended(const Program& program);

// What is pressed: the program, started where its click sound lies or in a folder without it, or
// one of the reaction floors: the bare one; the sound floor, which plays a click before it types,
// as the older program did; and the clicking floor, which asks a thread of its own for the
// program's click as it starts typing, the least the program's design allows.
enum Subject { Tapwell, TapwellWithoutSound, ReactionFloor, SoundFloor, ClickingFloor };
bool IsTapwell(Subject subject);
bool Clicks(Subject subject);  // plays the click sound on F5
bool LaunchSubject(Subject subject, Program& program);

// The window whose text reads Ready, Running or Paused: the program's StatusValue, the floor's
// one STATIC.
HWND StatusOf(const Program& program, bool tapwell);

// Presses F5 and keeps it down until both the first unit and "Running" are seen, and returns the
// moment it went down, on NowMs. Negative times mean unseen.
double PressStart(HWND status, double& toUnit, double& toRunning);
// Presses F4 until "Paused" is seen, then waits until typing has stopped. The last unit may
// have come before the press: typing then stopped at once.
void PressPause(HWND status, double& toLastUnit, double& toPaused);

// Press times wander over the 50 ms polling period, so that the figures cover every phase.
int Jitter();

// From F5, pressed at pressedMs, to the first sample in the sink of the first click that began
// after it (on NowMs); negative if none is heard within 10 s.
double HeardAfter(SoundRecording& recording, double pressedMs);
// Said beside the figures that the click changes, when the session has no sound device; empty
// when it has one.
std::string NoSoundNote();
