// Tapwell in Ready beside the two floors, all three started together and measured over the same
// half minute.
#include "clock.h"
#include "figures.h"
#include "driver/linux_proc.h"
#include "measurements.h"

void MeasureIdle()
{
    const double seconds = 30;
    Program tapwell, window, polling;
    std::string why;
    if (!Launch(L"tapwell.exe", L"", L"TapwellGUI", tapwell) ||
        !Launch(L"tapwell-floor.exe", L"window", L"TapwellFloor", window) ||
        !Launch(L"tapwell-floor.exe", L"polling", L"TapwellFloor", polling))
        why = "a program did not show its window";
    else if (!tapwell.unixPid || !window.unixPid || !polling.unixPid)
        why = notFound;
    std::vector<double> cpu, memory;
    double windowCpu = -1, pollingCpu = -1, windowMemory = -1, pollingMemory = -1;
    if (why.empty()) {
        Pump(3000, 50);
        const double before[] = {CpuMs(tapwell.unixPid), CpuMs(window.unixPid), CpuMs(polling.unixPid)};
        Pump(seconds * 1000, 100);
        const double perMinute = 60 / seconds / 1000;  // CPU ms over the span to CPU s a minute
        cpu.push_back((CpuMs(tapwell.unixPid) - before[0]) * perMinute);
        windowCpu = (CpuMs(window.unixPid) - before[1]) * perMinute;
        pollingCpu = (CpuMs(polling.unixPid) - before[2]) * perMinute;
        memory.push_back(PrivateMiB(tapwell.unixPid));
        windowMemory = PrivateMiB(window.unixPid);
        pollingMemory = PrivateMiB(polling.unixPid);
    }
    End(tapwell);
    End(window);
    End(polling);
    const std::string idle = "the floor used no CPU in " + std::to_string(static_cast<int>(seconds)) + " s";
    Row("Idle", "CPU in Ready, vs bare window", "s/min", cpu, windowCpu, "window floor",
        why.empty() && windowCpu == 0 ? idle : why);
    Row("Idle", "CPU in Ready, vs polling loops", "s/min", cpu, pollingCpu, "polling floor",
        why.empty() && pollingCpu == 0 ? idle : why);
    Row("Idle", "private bytes in Ready, vs bare window", "MiB", memory, windowMemory, "window floor", why);
    Row("Idle", "private bytes in Ready, vs polling loops", "MiB", memory, pollingMemory, "polling floor", why);
}
