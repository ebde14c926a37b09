// Runs of a fresh program: its start, its first F5 and its end, beside the reaction floor's.
#include <windows.h>

#include "driver/input.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

struct Run {
    double start = -1, unit = -1, running = -1, exit = -1, heard = -1;
};

// YES in the program's exit popup, or a floor's window closed: the popup gone (or WM_CLOSE
// posted) to the process ended.
double EndAsAUser(Subject subject, const Program& program)
{
    if (!IsTapwell(subject)) {
        PostMessageW(program.run.main, WM_CLOSE, 0, 0);
        return MsUntil([&] { return Ended(program); }, 10000);
    }
    const HWND popup = OpenExitPopup(program.run);
    if (!popup)
        return -1;
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    if (MsUntil([&] { return FindExitPopup(program.run) == nullptr; }, 10000) < 0)
        return -1;
    return MsUntil([&] { return Ended(program); }, 10000);
}

// A run starts a program, presses F5 once while the click sound's device is cold, pauses, and
// ends the program as a user would. With a recording of the sink, a subject that clicks is heard.
Run RunOnce(Subject subject, SoundRecording* recording)
{
    Run run;
    Program program;
    if (!LaunchSubject(subject, program)) {
        End(program);
        return run;
    }
    run.start = program.startMs;
    PumpFinely(300);  // the watcher's first poll
    if (IsTapwell(subject))
        SetTextAndSpeed(program.run, L"x", High);
    ClearTarget(Target());
    FocusTarget(Target());
    PumpFinely(Jitter());
    const HWND status = StatusOf(program, IsTapwell(subject));
    double toLast, toPaused;
    const double pressed = PressStart(status, run.unit, run.running);
    PumpFinely(300);
    PressPause(status, toLast, toPaused);
    if (recording && Clicks(subject))
        run.heard = HeardAfter(*recording, pressed);
    run.exit = EndAsAUser(subject, program);
    End(program);
    return run;
}

}  // namespace

// The runs of the program, with its click sound and without, and of the floors alternate, so that
// a change in the machine's load falls on all five; the sink is recorded throughout, for the same
// reason.
FreshRuns MeasureFreshRuns()
{
    FreshRuns runs;
    SoundRecording recording;
    SoundRecording* listening = StartRecording(recording) ? &recording : nullptr;
    for (int i = 0; i < 5; ++i) {
        const Run program = RunOnce(Tapwell, listening);
        Keep(runs.start, program.start);
        Keep(runs.unit, program.unit);
        Keep(runs.running, program.running);
        Keep(runs.exit, program.exit);
        Keep(runs.heard, program.heard);
        const Run floor = RunOnce(ReactionFloor, listening);
        Keep(runs.floorStart, floor.start);
        Keep(runs.floorUnit, floor.unit);
        Keep(runs.floorRunning, floor.running);
        Keep(runs.floorExit, floor.exit);
        const Run soundFloor = RunOnce(SoundFloor, listening);
        Keep(runs.soundFloorUnit, soundFloor.unit);
        Keep(runs.soundFloorHeard, soundFloor.heard);
        const Run clickingFloor = RunOnce(ClickingFloor, listening);
        Keep(runs.clickingFloorUnit, clickingFloor.unit);
        Keep(runs.clickingFloorRunning, clickingFloor.running);
        Keep(runs.clickingFloorHeard, clickingFloor.heard);
        Keep(runs.withoutSoundUnit, RunOnce(TapwellWithoutSound, listening).unit);
    }
    if (listening)
        StopRecording(recording);
    return runs;
}

void StartRows(const FreshRuns& runs)
{
    const char* why = runs.start.empty() ? notStarted : "not seen within 10 s";
    Row("Start", "process created to window shown", "ms", runs.start, MedianOr(runs.floorStart, -1),
        "reaction floor: its window shown", runs.start.empty() ? why : "");
    Row("Start", "popup gone after YES to process ended", "ms", runs.exit, MedianOr(runs.floorExit, -1),
        "reaction floor: WM_CLOSE to ended", runs.exit.empty() ? why : "");
}
