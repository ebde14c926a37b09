// Reactions to F5 and F4: the first press of a fresh program, from the runs of start.cpp, and
// later presses in one process; each with the click sound's file in the working folder and
// without it, and the click as the session's sink plays it.
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

Reactions PressRepeatedly(const Program& program, Subject subject, int presses, SoundRecording* recording)
{
    Reactions reactions;
    const HWND status = StatusOf(program, IsTapwell(subject));
    for (int i = 0; i <= presses; ++i) {
        ClearTarget(Target());
        FocusTarget(Target());
        PumpFinely(300 + Jitter());  // past the watcher's 250 ms after the last action
        double toUnit, toRunning, toLast, toPaused;
        const double pressed = PressStart(status, toUnit, toRunning);
        PumpFinely(300 + Jitter());
        PressPause(status, toLast, toPaused);
        const double heard = recording && Clicks(subject) ? HeardAfter(*recording, pressed) : -1;
        if (i == 0)
            continue;  // the first press of the run is measured apart
        Keep(reactions.unit, toUnit);
        Keep(reactions.running, toRunning);
        reactions.lastUnit.push_back(toLast);
        Keep(reactions.paused, toPaused);
        Keep(reactions.heard, heard);
        if (heard >= 0 && toUnit >= 0)
            reactions.unitToHeard.push_back(heard - toUnit);
    }
    return reactions;
}

// Why a row of the click in the sink has no figures.
std::string Unheard(const std::vector<double>& samples, const std::string& otherwise)
{
    if (!samples.empty())
        return "";
    return WhyNoSoundDevice().empty() ? otherwise : "no sound device to hear it";
}

// What a row of the program's F5 says: why it has no figures, or that its click could not play.
std::string F5Note(const std::vector<double>& samples, const std::string& unseen)
{
    return samples.empty() ? unseen : NoSoundNote();
}

// F5 to the first unit without button.mp3 in the working folder beside the reaction floor, and
// with it beside without, in the same run: what the click's open adds to a start.
void SoundFileRows(const char* presses, const std::vector<double>& present, const std::vector<double>& missing,
                   double floor, const std::string& floorIs, const std::string& whyMissing)
{
    const std::string label = std::string("F5 to first unit, ") + presses;
    Row("Sound file", label + ", no button.mp3", "ms", missing, floor, floorIs, missing.empty() ? whyMissing : "");
    Row("Sound file", label + ", with button.mp3", "ms", present, MedianOr(missing, -1), "no button.mp3",
        F5Note(present, "not seen within 10 s"));
}

}  // namespace

// The program and the floors all poll F5 whichever window is in front, so each is pressed alone,
// in a process of its own. The sink is recorded while any of them is pressed, so that the
// recorder's load falls on all alike.
Reactions Press(Subject subject)
{
    const int presses = 30;
    Reactions reactions;
    SoundRecording recording;
    const bool listening = StartRecording(recording);
    Program program;
    if (LaunchSubject(subject, program)) {
        PumpFinely(300);
        if (IsTapwell(subject))
            SetTextAndSpeed(program.run, texts[2], High);
        reactions = PressRepeatedly(program, subject, presses, listening ? &recording : nullptr);
        reactions.started = true;
    }
    End(program);
    if (listening)
        StopRecording(recording);
    return reactions;
}

void FirstPressRows(const FreshRuns& runs)
{
    const char* why = runs.start.empty() ? notStarted : "not seen within 10 s";
    const std::string first = ", first press";
    const std::string unheard = runs.start.empty() ? why : "no click heard";
    Row("Reaction", "F5 to first unit" + first, "ms", runs.unit, MedianOr(runs.floorUnit, -1),
        "reaction floor: first press", F5Note(runs.unit, why));
    Row("Reaction", "F5 to first unit" + first + " (clicking floor)", "ms", runs.unit,
        MedianOr(runs.clickingFloorUnit, -1), "clicking floor: first press", F5Note(runs.unit, why));
    Row("Reaction", "F5 to first unit" + first + " (sound floor)", "ms", runs.unit, MedianOr(runs.soundFloorUnit, -1),
        "sound floor: first press", F5Note(runs.unit, why));
    Row("Reaction", "F5 to click heard" + first, "ms", runs.heard, MedianOr(runs.soundFloorHeard, -1),
        "sound floor: its click heard, first press", Unheard(runs.heard, unheard));
    Row("Reaction", "F5 to click heard" + first + " (clicking floor)", "ms", runs.heard,
        MedianOr(runs.clickingFloorHeard, -1), "clicking floor: its click heard, first press",
        Unheard(runs.heard, unheard));
    Row("Reaction", "F5 to Running" + first, "ms", runs.running, MedianOr(runs.floorRunning, -1),
        "reaction floor: first press", F5Note(runs.running, why));
    Row("Reaction", "F5 to Running" + first + " (clicking floor)", "ms", runs.running,
        MedianOr(runs.clickingFloorRunning, -1), "clicking floor: first press", F5Note(runs.running, why));
    // Where Wine makes the clicking floor slower than the reaction floor, the cause is Wine's, and
    // shows without Tapwell.
    Row("Reaction", "clicking floor: F5 to first unit" + first, "ms", runs.clickingFloorUnit,
        MedianOr(runs.floorUnit, -1), "reaction floor: first press", runs.clickingFloorUnit.empty() ? why : "");
    SoundFileRows("first press", runs.unit, runs.withoutSoundUnit, MedianOr(runs.floorUnit, -1),
                  "reaction floor: first press", why);
}

void LaterPressRows(const Reactions& program, const Reactions& withoutSound, const Reactions& floor,
                    const Reactions& soundFloor, const Reactions& clickingFloor)
{
    const std::string later = ", later presses";
    const char* unseen = program.started ? "not seen within 10 s" : notStarted;
    const std::string unheard = program.started ? "no click heard" : notStarted;
    Row("Reaction", "F5 to first unit" + later, "ms", program.unit, MedianOr(floor.unit, -1), "reaction floor",
        F5Note(program.unit, unseen));
    Row("Reaction", "F5 to first unit" + later + " (clicking floor)", "ms", program.unit,
        MedianOr(clickingFloor.unit, -1), "clicking floor", F5Note(program.unit, unseen));
    Row("Reaction", "F5 to first unit" + later + " (sound floor)", "ms", program.unit, MedianOr(soundFloor.unit, -1),
        "sound floor", F5Note(program.unit, unseen));
    Row("Reaction", "F5 to click heard" + later, "ms", program.heard, MedianOr(soundFloor.heard, -1),
        "sound floor: its click heard", Unheard(program.heard, unheard));
    Row("Reaction", "F5 to click heard" + later + " (clicking floor)", "ms", program.heard,
        MedianOr(clickingFloor.heard, -1), "clicking floor: its click heard", Unheard(program.heard, unheard));
    Row("Reaction", "first unit to click heard" + later, "ms", program.unitToHeard,
        MedianOr(soundFloor.unitToHeard, -1), "sound floor: the same", Unheard(program.unitToHeard, unheard));
    Row("Reaction", "F5 to Running" + later, "ms", program.running, MedianOr(floor.running, -1), "reaction floor",
        F5Note(program.running, unseen));
    Row("Reaction", "F5 to Running" + later + " (clicking floor)", "ms", program.running,
        MedianOr(clickingFloor.running, -1), "clicking floor", F5Note(program.running, unseen));
    Row("Reaction", "clicking floor: F5 to first unit" + later, "ms", clickingFloor.unit, MedianOr(floor.unit, -1),
        "reaction floor", clickingFloor.unit.empty() ? unseen : "");
    Row("Reaction", "F4 to last unit" + later, "ms", program.lastUnit, MedianOr(floor.paused, -1),
        "reaction floor: F4 to Paused", program.lastUnit.empty() ? unseen : "");
    Row("Reaction", "F4 to Paused" + later, "ms", program.paused, MedianOr(floor.paused, -1), "reaction floor",
        program.paused.empty() ? unseen : "");
    SoundFileRows("later presses", program.unit, withoutSound.unit, MedianOr(floor.unit, -1), "reaction floor",
                  withoutSound.started ? "not seen within 10 s" : notStarted);
}
