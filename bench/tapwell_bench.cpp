// Measures the real program under Wine and prints the figures: start-up, how fast F5 and F4 act,
// the pace of typing at each speed, the idle and running CPU cost, memory, and how fast it exits.
#include "bench.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double NowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Spins on the condition while handling messages, for a finer clock than PumpUntil's.
template <typename Condition>
double MsUntil(Condition condition, double timeoutMs)
{
    const double start = NowMs();
    while (!condition() && NowMs() - start < timeoutMs) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(0);
    }
    return NowMs() - start;
}

void PrintSpread(const char* what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::printf("%-46s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", what, samples[samples.size() / 2],
                samples.front(), samples.back(), samples.size());
}

double CpuMs(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    const auto ms = [](FILETIME t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

void MeasureStartUp()
{
    std::vector<double> samples;
    for (int i = 0; i < 5; ++i) {
        ProgramRun run;
        const double start = NowMs();
        StartProgram(VariantTapwell, run);  // waits for the main window, then 300 ms more
        samples.push_back(NowMs() - start - 300);
        StopProgram(run);
    }
    PrintSpread("start: process created to main window shown", samples);
}

void MeasureReactions(const ProgramRun& run, const TypingTarget& target)
{
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    SetTextOf(children[6], L"x");
    SendToProgram(children[8], CB_SETCURSEL, 0, 0);
    std::vector<double> toStatus, toFirstUnit, toPause;
    for (int i = 0; i < 12; ++i) {
        ClearTarget(target);
        FocusTarget(target);
        PumpFor(300);
        PressKey(VK_F5);
        const double start = NowMs();
        MsUntil([&] { return TextOf(children[4]) == L"Running"; }, 5000);
        toStatus.push_back(NowMs() - start);
        MsUntil([&] { return GetWindowTextLengthW(target.edit) > 0; }, 5000);
        toFirstUnit.push_back(NowMs() - start);
        ReleaseKey(VK_F5);
        PumpFor(600);
        PressKey(VK_F4);
        toPause.push_back(MsUntil([&] { return TextOf(children[4]) == L"Paused"; }, 5000));
        PumpFor(300);
        ReleaseKey(VK_F4);
        PumpFor(1200);
    }
    PrintSpread("F5 down to \"Running\" shown", toStatus);
    PrintSpread("F5 down to the first character typed", toFirstUnit);
    PrintSpread("F4 down to \"Paused\" shown", toPause);
}

void MeasurePace(const ProgramRun& run, const TypingTarget& target)
{
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    const struct {
        int speed;
        const char* name;
        double nominalPerSecond;
        double seconds;
    } speeds[] = {{0, "Low", 1, 8}, {1, "Medium", 5, 5}, {2, "High", 20, 5}};
    SetTextOf(children[6], L"x");
    for (const auto& speed : speeds) {
        SendToProgram(children[8], CB_SETCURSEL, speed.speed, 0);
        ClearTarget(target);
        FocusTarget(target);
        HoldKey(VK_F5, 300);
        PumpUntil([&] { return !CompletedLines(target).empty(); }, 5000);
        const size_t first = CompletedLines(target).size();
        const double start = NowMs();
        PumpFor(static_cast<DWORD>(speed.seconds * 1000));
        const double lines = static_cast<double>(CompletedLines(target).size() - first);
        const double elapsed = (NowMs() - start) / 1000.0;
        HoldKey(VK_F4, 300);
        PumpFor(1200);
        std::printf("%-6s one-unit lines per second: %6.2f  (nominal %4.1f; period %6.1f ms)\n", speed.name,
                    lines / elapsed, speed.nominalPerSecond, 1000.0 * elapsed / lines);
    }

    const std::wstring text(200, L'u');
    SetTextOf(children[6], text);
    SendToProgram(children[8], CB_SETCURSEL, 2, 0);
    ClearTarget(target);
    FocusTarget(target);
    HoldKey(VK_F5, 300);
    PumpUntil([&] { return !CompletedLines(target).empty(); }, 10000);
    const double start = NowMs();
    PumpUntil([&] { return CompletedLines(target).size() >= 4; }, 30000);
    const double perLine = (NowMs() - start) / 3.0;
    HoldKey(VK_F4, 300);
    PumpFor(1200);
    std::printf("200-unit line at High: %7.1f ms, %5.2f ms a unit (nominal 8 a unit + 60 a line)\n", perLine,
                (perLine - 60.0) / 200.0);
}

void MeasureCost(const ProgramRun& run, const TypingTarget& target)
{
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(run.process.hProcess, &memory, sizeof(memory));
    std::printf("memory: working set %zu KiB, peak %zu KiB, private %zu KiB\n", memory.WorkingSetSize / 1024,
                memory.PeakWorkingSetSize / 1024, memory.PagefileUsage / 1024);

    double cpu = CpuMs(run.process.hProcess);
    PumpFor(5000);
    std::printf("CPU while idle:    %5.2f %% of one core\n", (CpuMs(run.process.hProcess) - cpu) / 50.0);

    const std::vector<HWND> children = ChildrenInOrder(run.main);
    SetTextOf(children[6], L"load");
    SendToProgram(children[8], CB_SETCURSEL, 2, 0);
    FocusTarget(target);
    HoldKey(VK_F5, 300);
    cpu = CpuMs(run.process.hProcess);
    PumpFor(5000);
    std::printf("CPU while sending: %5.2f %% of one core (High)\n", (CpuMs(run.process.hProcess) - cpu) / 50.0);
    HoldKey(VK_F4, 300);
    PumpFor(1200);
}

void MeasureExit()
{
    std::vector<double> samples;
    for (int i = 0; i < 5; ++i) {
        ProgramRun run;
        StartProgram(VariantTapwell, run);
        const HWND popup = OpenExitPopup(run);
        ClickAt(CentreOnScreen(ChildrenInOrder(popup)[2]));
        MsUntil([&] { return FindExitPopup(run) == nullptr; }, 10000);
        samples.push_back(MsUntil([&] { return WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0; },
                                  10000));
        StopProgram(run);
    }
    PrintSpread("exit: popup gone after YES to process ended", samples);
}

}  // namespace

int main()
{
    std::printf("Tapwell, 64-bit build under wine64 on Xvfb; figures include Wine's own costs.\n");
    MeasureStartUp();
    RunningProgram run(VariantTapwell);
    TypingTarget target = CreateTypingTarget();
    MeasureReactions(run, target);
    MeasurePace(run, target);
    MeasureCost(run, target);
    DestroyTarget(target);
    MeasureExit();
    return 0;
}
