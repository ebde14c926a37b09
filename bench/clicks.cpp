// Wine's cost for each click sound: a hundred clicks of the program in one process, by presses on
// SpeedList, and as many of the clicks floor, a bare program that sends the same MCI strings from
// a thread of its own, in turns in the same session. What each click leaves in memory, how long
// its strings take among the first clicks and the last (the first opens the device), and the
// threads and descriptors that the clicks leave: set against the bare program's, they tell Wine's
// share from the program's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "driver/input.h"
#include "driver/linux_proc.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "figures.h"
#include "measurements.h"

namespace {

const int clicks = 100;
// Each subject clicks every 800 ms or more, once its clip (627 ms) has played out, and the other
// subject half way in between.
const double halfCycleMs = 400;

// The private bytes, threads and descriptors before the first click, after ten and after all,
// each read 800 ms after the subject's last click.
struct Snapshots {
    std::vector<double> memoryMiB;
    std::vector<int> threads, descriptors;
};

void Snapshot(int pid, Snapshots& snapshots)
{
    snapshots.memoryMiB.push_back(PrivateMiB(pid));
    snapshots.threads.push_back(ThreadCount(pid));
    snapshots.descriptors.push_back(OpenDescriptors(pid));
}

// Waits for the condition, looking every 10 ms so as to leave the CPU to the open being timed.
template <typename Condition>
bool Within(double timeoutMs, Condition condition)
{
    return MsUntil(condition, timeoutMs, 10) >= 0;
}

// A press on SpeedList as a user's: the program clicks, then drops the list down, which Escape
// closes. False if the list did not drop down, and so the click may not have come.
bool PressSpeedList(HWND speed)
{
    ClickAt(CentreOnScreen(speed));
    const bool dropped = Within(10000, [&] { return SendToProgram(speed, CB_GETDROPPEDSTATE, 0, 0) == TRUE; });
    HoldKey(VK_ESCAPE, 50);
    if (!Within(2000, [&] { return SendToProgram(speed, CB_GETDROPPEDSTATE, 0, 0) == FALSE; }))
        SendToProgram(speed, CB_SHOWDROPDOWN, FALSE, 0);
    return dropped;
}

// The clicks floor's `count`th click: the milliseconds its strings took, which its click thread
// writes in its title, or negative if it did not answer within 10 s.
double ClickBare(HWND window, int count)
{
    PostMessageW(window, WM_APP, 0, 0);
    int clicked = 0, microseconds = 0;
    const bool answered = Within(10000, [&] {
        return std::swscanf(TextOf(window).c_str(), L"%d %d", &clicked, &microseconds) == 2 && clicked == count;
    });
    return answered ? microseconds / 1000.0 : -1;
}

// How long each click's strings took, from the first one's start to the last one's return, as the
// recorder saw the program send them, in ms, in order.
std::vector<double> ClickTimesOf(const std::wstring& logPath)
{
    std::vector<double> times;
    RecorderLog log;
    if (!ReadRecorderLog(logPath, log) || log.frequency <= 0)
        return times;
    for (const PlayedClick& click : ClicksPlayed(log))
        times.push_back(1000.0 * static_cast<double>(click.returned - click.ticks) / static_cast<double>(log.frequency));
    return times;
}

std::vector<double> Part(const std::vector<double>& all, size_t from, size_t count)
{
    if (all.size() < from + count)
        return {};
    const auto start = all.begin() + static_cast<std::ptrdiff_t>(from);
    return std::vector<double>(start, start + static_cast<std::ptrdiff_t>(count));
}

// KiB a click from the tenth click to the last: the first loads the decoders, and Wine's heap
// grows in steps of some hundred KiB, so only the whole stretch gives a figure a click.
std::vector<double> GrowthPerClick(const Snapshots& snapshots)
{
    if (snapshots.memoryMiB.size() != 3)
        return {};
    return {(snapshots.memoryMiB[2] - snapshots.memoryMiB[1]) * 1024 / (clicks - 10)};
}

// Memory read at two moments counts the stacks of the threads alive at each: a thread of Wine's
// sound that ends or starts in between moves the figure by much more than the clicks do.
std::string ThreadsChanged(const Snapshots& program, const Snapshots& bare)
{
    std::string changed;
    for (const auto& [who, seen] : {std::make_pair("the program", &program), std::make_pair("the bare program", &bare)})
        if (seen->threads.size() == 3 && seen->threads[1] != seen->threads[2])
            changed += std::string(changed.empty() ? "" : "; ") + who + " had " + std::to_string(seen->threads[1]) +
                       " threads after 10 clicks and " + std::to_string(seen->threads[2]) +
                       " after 100, their stacks counted";
    return changed;
}

std::string Counts(const std::vector<int>& counts)
{
    return counts.size() == 3 ? std::to_string(counts[0]) + ", " + std::to_string(counts[1]) + " and " +
                                    std::to_string(counts[2])
                              : "not read";
}

void CountRow(const char* label, const std::vector<int>& program, const std::vector<int>& bare, const std::string& why)
{
    const bool read = program.size() == 3 && why.empty();
    std::vector<double> after;
    if (read)
        after.push_back(program[2]);
    Row("Cost per click", label, "count", after, read ? program[1] : -1, "after 10 clicks",
        read ? "before the first click, after 10 and after 100: " + Counts(program) + "; the bare program's: " +
                   Counts(bare)
             : why);
}

}  // namespace

void MeasureCostPerClick()
{
    const std::wstring logPath = ArtifactPath("bench-clicks-recorder.log");
    Program program, bare;
    int starter = 0;
    std::string why;
    if (!StartProgram(VariantTapwell, program.run, SoundFolder(SoundPresent), logPath) ||
        !Launch(L"tapwell-floor.exe", L"clicks", L"TapwellFloor", bare)) {
        why = "a program did not show its window";
    } else {
        // hooked-start's command line names the program too: it is claimed first.
        starter = ClaimUnixPid("hooked-start.exe");
        program.unixPid = ClaimUnixPid("tapwell.exe");
        if (!program.unixPid || !bare.unixPid)
            why = notFound;
    }
    Snapshots programSeen, bareSeen;
    std::vector<double> bareTimes;
    int dropped = 0;
    if (why.empty()) {
        const HWND speed = MainControlsOf(program.run).speed;
        PumpFinely(1000);
        for (int i = 0; i < clicks; ++i) {
            const double cycle = NowMs();
            if (i == 0 || i == 10)
                Snapshot(program.unixPid, programSeen);
            dropped += PressSpeedList(speed);
            PumpFinely(std::max(0.0, cycle + halfCycleMs - NowMs()));
            if (i == 0 || i == 10)
                Snapshot(bare.unixPid, bareSeen);
            Keep(bareTimes, ClickBare(bare.run.main, i + 1));
            PumpFinely(std::max(0.0, cycle + 2 * halfCycleMs - NowMs()));
        }
        Snapshot(program.unixPid, programSeen);
        PumpFinely(halfCycleMs);
        Snapshot(bare.unixPid, bareSeen);
    }
    End(program);
    End(bare);
    ReleaseUnixPid(starter);
    const std::vector<double> times = why.empty() ? ClickTimesOf(logPath) : std::vector<double>();
    DeleteFileW(logPath.c_str());
    if (why.empty() && (times.size() != clicks || dropped != clicks || bareTimes.size() != clicks))
        why = "not every click came: " + std::to_string(times.size()) + " clicks of the program for " +
              std::to_string(dropped) + " presses that dropped SpeedList, " + std::to_string(bareTimes.size()) +
              " of the bare program, of " + std::to_string(clicks) + " each";
    const std::string note = why.empty() ? NoSoundNote() : why;
    const auto use = [&](const std::vector<double>& samples) { return why.empty() ? samples : std::vector<double>(); };

    const std::vector<double> first = Part(times, 0, 1), later = Part(times, 1, 9), last = Part(times, clicks - 10, 10);
    const std::vector<double> bareFirst = Part(bareTimes, 0, 1), bareLater = Part(bareTimes, 1, 9),
                              bareLast = Part(bareTimes, clicks - 10, 10);
    Row("Cost per click", "private bytes per click, clicks 11-100", "KiB", use(GrowthPerClick(programSeen)),
        MedianOr(GrowthPerClick(bareSeen), -1), "bare program: the same strings, clicks 11-100",
        note.empty() ? ThreadsChanged(programSeen, bareSeen) : note);
    Row("Cost per click", "a click's MCI strings, click 1: the open", "ms", use(first), MedianOr(bareFirst, -1),
        "bare program: click 1", note);
    Row("Cost per click", "a click's MCI strings, clicks 2-10", "ms", use(later), MedianOr(bareLater, -1),
        "bare program: clicks 2-10", note);
    Row("Cost per click", "a click's MCI strings, clicks 91-100", "ms", use(last), MedianOr(bareLast, -1),
        "bare program: clicks 91-100", note);
    char bareGrowth[96] = "";
    if (!bareLater.empty() && !bareLast.empty())
        std::snprintf(bareGrowth, sizeof bareGrowth, "the bare program's: %.2f ms against %.2f, %.2f",
                      Median(bareLast), Median(bareLater), Median(bareLast) / Median(bareLater));
    Row("Cost per click", "a click's MCI strings, clicks 91-100 against 2-10", "ms", use(last), MedianOr(later, -1),
        "its own clicks 2-10", why.empty() ? bareGrowth : why);
    CountRow("threads after 100 clicks", programSeen.threads, bareSeen.threads, why);
    CountRow("open descriptors after 100 clicks", programSeen.descriptors, bareSeen.descriptors, why);
}
