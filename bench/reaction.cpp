// Reactions to F5 and F4: the first press of a fresh program, from the runs of start.cpp, and
// later presses in one process; each with the click sound's file in the working folder and
// without it.
#include "clock.h"
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

Reactions PressRepeatedly(const Program& program, bool tapwell, int presses)
{
    Reactions reactions;
    const HWND status = StatusOf(program, tapwell);
    for (int i = 0; i <= presses; ++i) {
        ClearArrivals();
        FocusTarget();
        Pump(300 + Jitter());  // past the watcher's 250 ms after the last action
        double toUnit, toRunning, toLast, toPaused;
        PressStart(status, toUnit, toRunning);
        Pump(300 + Jitter());
        PressPause(status, toLast, toPaused);
        if (i == 0)
            continue;  // the first press of the run is measured apart
        if (toUnit >= 0)
            reactions.unit.push_back(toUnit);
        if (toRunning >= 0)
            reactions.running.push_back(toRunning);
        reactions.lastUnit.push_back(toLast);
        if (toPaused >= 0)
            reactions.paused.push_back(toPaused);
    }
    return reactions;
}

// F5 to the first unit with button.mp3 in the working folder and without it, in the same run, so
// that a reader sees whether a start without the file is any slower.
void SoundFileRows(const char* presses, const std::vector<double>& present, double floor,
                   const std::vector<double>& missing, const char* whyMissing)
{
    const std::string label = std::string("F5 to first unit, ") + presses;
    Row("Sound file", label + ", with button.mp3", "ms", present, floor, "reaction floor",
        present.empty() ? "not seen within 10 s" : "");
    Row("Sound file", label + ", no button.mp3", "ms", missing, MedianOr(present, -1), "with button.mp3",
        missing.empty() ? whyMissing : "");
}

}  // namespace

// The program and the floors all poll F5 whichever window is in front, so each is pressed alone,
// in a process of its own.
Reactions Press(Subject subject)
{
    const int presses = 30;
    Reactions reactions;
    Program program;
    if (LaunchSubject(subject, program)) {
        Pump(300);
        if (IsTapwell(subject))
            SetTextAndSpeed(program.run, texts[2], High);
        reactions = PressRepeatedly(program, IsTapwell(subject), presses);
        reactions.started = true;
    }
    End(program);
    return reactions;
}

void FirstPressRows(const FreshRuns& runs)
{
    const char* why = runs.start.empty() ? notStarted : "not seen within 10 s";
    Row("Reaction", "F5 to first unit, first press", "ms", runs.unit, MedianOr(runs.floorUnit, -1),
        "reaction floor: first press", runs.unit.empty() ? why : "");
    Row("Reaction", "F5 to first unit, first press (sound floor)", "ms", runs.unit,
        MedianOr(runs.soundFloorUnit, -1), "sound floor: first press", runs.unit.empty() ? why : "");
    Row("Reaction", "F5 to Running, first press", "ms", runs.running, MedianOr(runs.floorRunning, -1),
        "reaction floor: first press", runs.running.empty() ? why : "");
    SoundFileRows("first press", runs.unit, MedianOr(runs.floorUnit, -1), runs.withoutSoundUnit, why);
}

void LaterPressRows(const Reactions& program, const Reactions& withoutSound, const Reactions& floor,
                    const Reactions& soundFloor)
{
    const std::string what = ", later presses";
    const char* unseen = program.started ? "not seen within 10 s" : notStarted;
    Row("Reaction", "F5 to first unit" + what, "ms", program.unit, MedianOr(floor.unit, -1), "reaction floor",
        program.unit.empty() ? unseen : "");
    Row("Reaction", "F5 to first unit" + what + " (sound floor)", "ms", program.unit, MedianOr(soundFloor.unit, -1),
        "sound floor", program.unit.empty() ? unseen : "");
    Row("Reaction", "F5 to Running" + what, "ms", program.running, MedianOr(floor.running, -1), "reaction floor",
        program.running.empty() ? unseen : "");
    Row("Reaction", "F4 to last unit" + what, "ms", program.lastUnit, MedianOr(floor.paused, -1),
        "reaction floor: F4 to Paused", program.lastUnit.empty() ? unseen : "");
    Row("Reaction", "F4 to Paused" + what, "ms", program.paused, MedianOr(floor.paused, -1), "reaction floor",
        program.paused.empty() ? unseen : "");
    SoundFileRows("later presses", program.unit, MedianOr(floor.unit, -1), withoutSound.unit,
                  withoutSound.started ? "not seen within 10 s" : notStarted);
}
