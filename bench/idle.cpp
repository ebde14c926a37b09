// Tapwell in Ready beside the two floors, all started together and measured over the same half
// minute; then Tapwell paused after a start beside the clicks floor after a click of its own.
#include "driver/linux_proc.h"
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

const double seconds = 30;
const double perMinute = 60 / seconds / 1000;  // CPU ms over the span to CPU s a minute

// A start and a pause, as a user leaves the program between two runs of sending.
void StartAndPause(const Program& tapwell)
{
    const HWND status = StatusOf(tapwell, true);
    SetTextAndSpeed(tapwell.run, L"x", Low);
    ClearTarget(Target());
    FocusTarget(Target());
    double toUnit, toRunning, toLast, toPaused;
    PressStart(status, toUnit, toRunning);
    PumpFinely(300);
    PressPause(status, toLast, toPaused);
}

}  // namespace

void MeasureIdle()
{
    Program tapwell, window, polling, clicks;
    std::string why;
    if (!Launch(L"tapwell.exe", L"", L"TapwellGUI", tapwell) ||
        !Launch(L"tapwell-floor.exe", L"window", L"TapwellFloor", window) ||
        !Launch(L"tapwell-floor.exe", L"polling", L"TapwellFloor", polling) ||
        !Launch(L"tapwell-floor.exe", L"clicks", L"TapwellFloor", clicks))
        why = "a program did not show its window";
    else if (!tapwell.unixPid || !window.unixPid || !polling.unixPid || !clicks.unixPid)
        why = notFound;
    std::vector<double> cpu, memory, pausedCpu, pausedMemory;
    double windowCpu = -1, pollingCpu = -1, windowMemory = -1, pollingMemory = -1, clicksCpu = -1,
           clicksMemory = -1;
    if (why.empty()) {
        PumpFinely(3000, 50);
        const double before[] = {CpuMs(tapwell.unixPid), CpuMs(window.unixPid), CpuMs(polling.unixPid)};
        PumpFinely(seconds * 1000, 100);
        cpu.push_back((CpuMs(tapwell.unixPid) - before[0]) * perMinute);
        windowCpu = (CpuMs(window.unixPid) - before[1]) * perMinute;
        pollingCpu = (CpuMs(polling.unixPid) - before[2]) * perMinute;
        memory.push_back(PrivateMiB(tapwell.unixPid));
        windowMemory = PrivateMiB(window.unixPid);
        pollingMemory = PrivateMiB(polling.unixPid);

        // The click's device stays open for the rest of the run: what that costs while nothing else
        // happens, the program's beside a bare program's that sent the same strings.
        StartAndPause(tapwell);
        PostMessageW(clicks.run.main, WM_APP, 0, 0);
        PumpFinely(3000, 50);  // both clips played out
        const double after[] = {CpuMs(tapwell.unixPid), CpuMs(clicks.unixPid)};
        PumpFinely(seconds * 1000, 100);
        pausedCpu.push_back((CpuMs(tapwell.unixPid) - after[0]) * perMinute);
        clicksCpu = (CpuMs(clicks.unixPid) - after[1]) * perMinute;
        pausedMemory.push_back(PrivateMiB(tapwell.unixPid));
        clicksMemory = PrivateMiB(clicks.unixPid);
    }
    End(tapwell);
    End(window);
    End(polling);
    End(clicks);
    const std::string idle = "the floor used no CPU in " + std::to_string(static_cast<int>(seconds)) + " s";
    Row("Idle", "CPU in Ready, vs bare window", "s/min", cpu, windowCpu, "window floor",
        why.empty() && windowCpu == 0 ? idle : why);
    Row("Idle", "CPU in Ready, vs polling loops", "s/min", cpu, pollingCpu, "polling floor",
        why.empty() && pollingCpu == 0 ? idle : why);
    Row("Idle", "private bytes in Ready, vs bare window", "MiB", memory, windowMemory, "window floor", why);
    Row("Idle", "private bytes in Ready, vs polling loops", "MiB", memory, pollingMemory, "polling floor", why);
    const std::string note = why.empty() ? NoSoundNote() : why;
    const std::string quiet = note.empty() ? idle : note + "; " + idle;
    Row("Idle", "CPU in Paused after a start", "s/min", pausedCpu, clicksCpu, "clicks floor: after a click",
        why.empty() && clicksCpu == 0 ? quiet : note);
    Row("Idle", "private bytes in Paused after a start", "MiB", pausedMemory, clicksMemory,
        "clicks floor: after a click", note);
}
