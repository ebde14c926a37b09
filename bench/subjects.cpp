// The programs measured, started, pressed and ended.
#include "subjects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "driver/input.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/linux_proc.h"
#include "target.h"

// Starts a measured program, presses its keys and ends it, timing each step on the NowMs clock.
// Launch fills the Program that the other functions read, so it comes first. End belongs after a
// failed Launch too, since the process may be running without its window. The key presses are
// timed against the status window's text and the log of arrivals at the shared target, which grows
// while they wait.
bool Launch(const wchar_t* exe, const std::wstring& arguments, const wchar_t* className, Program& program,
            const std::wstring& workingDir)
{
    const double start = NowMs();
    if (!StartBuildProgram(exe, arguments, workingDir, program.run.process))
        return false;
    if (className) {
        const double waited = MsUntil(
            [&] {
                const std::vector<HWND> windows = VisibleWindowsOf(program.run.process.dwProcessId, className);
                program.run.main = windows.empty() ? nullptr : windows.front();
                return program.run.main != nullptr;
            },
            StartLimitMs);
        // Counted from before the process was created; waited alone would leave the creation out.
        program.startMs = waited < 0 ? -1 : NowMs() - start;
        if (!program.run.main)
            return false;
    }
    std::string name;
    for (const wchar_t* c = exe; *c; ++c)
        name += static_cast<char>(*c);
    // A pid not found in time is no failure: unixPid stays 0 and Launch still returns true.
    MsUntil([&] { return (program.unixPid = ClaimUnixPid(name)) != 0; }, UnixPidLimitMs);
    return true;
}

void End(Program& program)
{
    StopProgram(program.run);
    ReleaseUnixPid(program.unixPid);
    // Reset last, because the two calls above still need the old handles and pid.
    program = Program();
}

bool Ended(const Program& program)
{
    return WaitForSingleObject(program.run.process.hProcess, 0) == WAIT_OBJECT_0;
}

bool IsTapwell(Subject subject)
{
    return subject == Tapwell || subject == TapwellWithoutSound;
}

bool Clicks(Subject subject)
{
    return subject == Tapwell || subject == SoundFloor || subject == ClickingFloor;
}

bool LaunchSubject(Subject subject, Program& program)
{
    if (IsTapwell(subject))
        return Launch(L"tapwell.exe", L"", L"TapwellGUI", program,
                      SoundFolder(subject == Tapwell ? SoundPresent : SoundMissing));
    const wchar_t* mode = subject == SoundFloor      ? L"reaction sound"
                          : subject == ClickingFloor ? L"reaction clicking"
                                                     : L"reaction";
    return Launch(L"tapwell-floor.exe", mode, L"TapwellFloor", program);
}

HWND StatusOf(const Program& program, bool tapwell)
{
    if (tapwell)
        return MainControlsOf(program.run).status;
    return GetWindow(program.run.main, GW_CHILD);
}

double PressStart(HWND status, double& toUnit, double& toRunning)
{
    const std::vector<Arrival>& arrivals = RecordedArrivals(Target());
    // The log may already hold units: with 3 in it, the first answer to this press is arrivals[3].
    const size_t before = arrivals.size();
    PressKey(VK_F5);
    const double start = NowMs();
    double runningAt = -1;
    MsUntil(
        [&] {
            // Only the first sighting counts, as the loop may go on waiting for the unit.
            if (runningAt < 0 && TextOf(status) == L"Running")
                runningAt = NowMs();
            return runningAt >= 0 && arrivals.size() > before;
        },
        AnswerLimitMs);
    ReleaseKey(VK_F5);
    toUnit = arrivals.size() > before ? arrivals[before].ms - start : -1;
    toRunning = runningAt < 0 ? -1 : runningAt - start;
    return start;
}

void PressPause(HWND status, double& toLastUnit, double& toPaused)
{
    PressKey(VK_F4);
    const double start = NowMs();
    toPaused = MsUntil([&] { return TextOf(status) == L"Paused"; }, AnswerLimitMs);
    ReleaseKey(VK_F4);
    // Units still on their way must land before the log is searched for the last one.
    WaitForQuiet(Target(), EndsAnywhere, BenchQuietMs);
    toLastUnit = 0;
    const std::vector<Arrival>& arrivals = RecordedArrivals(Target());
    for (size_t i = arrivals.size(); i-- > 0;)
        if (arrivals[i].unit != L'\r') {
            // A last unit at 95 ms with the press at 100 ms gives -5, which becomes 0.
            toLastUnit = std::max(0.0, arrivals[i].ms - start);
            break;
        }
}

double HeardAfter(SoundRecording& recording, double pressedMs)
{
    double heard = -1;
    // Each look reads the recording's file anew, so it looks every 10 ms.
    MsUntil(
        [&] {
            for (const HeardClick& click : ClicksSoFar(recording))
                if (click.driverMs > pressedMs) {
                    // Clicks from before the press stay in the recording, so they are passed over.
                    heard = click.driverMs - pressedMs;
                    return true;
                }
            return false;
        },
        SoundLimitMs, 10);
    return heard;
}

std::string NoSoundNote()
{
    return WhyNoSoundDevice().empty() ? "" : "no sound device, so the click's open fails";
}

int Jitter()
{
    // The fixed seed gives every process the same sequence, beginning with 36; unsigned arithmetic
    // wraps safely, and the remainder keeps results within 0 to 49.
    static unsigned state = 12345;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % 50);
}
