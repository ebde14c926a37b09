// How long a click holds the window's thread: while a thread of the bench's own asks the window
// again and again whether its thread is free, SpeedList is pressed as a user presses it, which
// asks for the click and drops the list down; the longest wait for an answer from the press until
// the click has had time to play out. Beside it, the same presses on the speedlist floor: a window
// with one drop-down list like SpeedList, and no click. The program and
// the floor take turns, so that the machine's load falls on both.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/input.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"

namespace {

const int presses = 20;  // in the first run; each later run presses once, the first click of a fresh program
const int runs = 5;
// From the press, as long as the first click's open takes, and more, on a loaded machine.
const double watchMs = 2500;

// One press of the drop-down list, the list closed again with Escape: the longest wait of the
// probes sent from the press on, or negative where none was answered or the list never dropped
// down, and so the press did not come.
double LongestWaitOfAPress(HWND window, HWND list)
{
    WindowProbe probe(window);
    PumpFinely(100);
    const double pressed = NowMs();
    ClickAt(CentreOnScreen(list));
    const bool dropped = MsUntil([&] { return SendToProgram(list, CB_GETDROPPEDSTATE, 0, 0) == TRUE; }, 10000, 10) >= 0;
    HoldKey(VK_ESCAPE, 50);
    MsUntil([&] { return SendToProgram(list, CB_GETDROPPEDSTATE, 0, 0) == FALSE; }, 2000, 10);
    PumpFinely(std::max(0.0, pressed + watchMs - NowMs()));
    probe.Stop();
    return probe.timedOut || !dropped ? -1 : LongestWait(probe, pressed, pressed + watchMs);
}

// The first press and the later ones of one subject.
struct Waits {
    std::vector<double> first, later;
};

void Press(Waits& waits, HWND window, HWND list, int press)
{
    Keep(press == 0 ? waits.first : waits.later, LongestWaitOfAPress(window, list));
}

void HeldRows(const char* which, const char* press, const std::vector<double>& program,
              const std::vector<double>& floor, const std::vector<double>& clickingFloor, const std::string& why)
{
    const std::string note = program.empty() && why.empty() ? "no probe answered" : why.empty() ? NoSoundNote() : why;
    const std::string label = std::string("longest wait for the window, ") + which;
    Row("Held", label, "ms", program, MedianOr(floor, -1), std::string("speedlist floor: ") + press, note);
    Row("Held", label + " (clicking floor)", "ms", program, MedianOr(clickingFloor, -1),
        std::string("speedlist clicking floor: ") + press, note);
    // What a click asked of a thread of its own costs a bare window's thread under this Wine.
    Row("Held", std::string("speedlist clicking floor: longest wait, ") + which, "ms", clickingFloor,
        MedianOr(floor, -1), std::string("speedlist floor: ") + press, clickingFloor.empty() ? why : "");
}

}  // namespace

// The program and the two floors take turns, press by press, each started afresh for each first
// press, whose click opens the device.
void MeasureHeldThread()
{
    Waits programWaits, floorWaits, clickingWaits;
    std::string why;
    for (int run = 0; run < runs && why.empty(); ++run) {
        Program program, floor, clickingFloor;
        if (!Launch(L"tapwell.exe", L"", L"TapwellGUI", program, SoundFolder(SoundPresent)) ||
            !Launch(L"tapwell-floor.exe", L"speedlist", L"TapwellFloor", floor) ||
            !Launch(L"tapwell-floor.exe", L"speedlist clicking", L"TapwellFloor", clickingFloor)) {
            why = notStarted;
        } else {
            const HWND speed = MainControlsOf(program.run).speed;
            const HWND list = GetWindow(floor.run.main, GW_CHILD);
            const HWND clickingList = GetWindow(clickingFloor.run.main, GW_CHILD);
            PumpFinely(1000);
            for (int i = 0; i < (run == 0 ? presses : 1); ++i) {
                Press(programWaits, program.run.main, speed, i);
                Press(floorWaits, floor.run.main, list, i);
                Press(clickingWaits, clickingFloor.run.main, clickingList, i);
            }
        }
        End(program);
        End(floor);
        End(clickingFloor);
    }
    HeldRows("first click", "its first press", programWaits.first, floorWaits.first, clickingWaits.first, why);
    HeldRows("later clicks", "later presses", programWaits.later, floorWaits.later, clickingWaits.later, why);
}
