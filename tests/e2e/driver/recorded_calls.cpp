// What the recorder saw of a live program.
#include "recorded_calls.h"

#include <algorithm>
#include <cstdlib>

#include "limits.h"
#include "pump.h"
#include "recorded_basics.h"
#include "tapwell.h"

// The checks read the log's numbers without <windows.h>.
static_assert(win32::InputKeyboard == INPUT_KEYBOARD && win32::KeyUp == KEYEVENTF_KEYUP &&
              win32::Unicode == KEYEVENTF_UNICODE);
static_assert(win32::VkReturn == VK_RETURN && win32::VkF4 == VK_F4 && win32::VkF5 == VK_F5);
static_assert(win32::TmeLeave == TME_LEAVE && win32::CbGetCurSel == CB_GETCURSEL && win32::SwHide == SW_HIDE &&
              win32::SwShow == SW_SHOW && win32::WmNull == WM_NULL && win32::WmMouseLeave == WM_MOUSELEAVE);

std::string WindowWord(HWND window)
{
    return HandleWord(reinterpret_cast<uintptr_t>(window));
}

WatchedWindows WatchedWindowsOf(const ProgramRun& run)
{
    const MainControls controls = MainControlsOf(run);
    // The braces fill WatchedWindows by position, so this order must stay that of its fields.
    return {WindowWord(run.main), WindowWord(controls.input), WindowWord(controls.speed), WindowWord(controls.status)};
}

size_t GuiCallCount(const std::wstring& logPath, const std::string& word)
{
    RecorderLog log;
    // A log that cannot be read counts as no calls, so GuiCallsWithin keeps polling until it can
    // be.
    if (!ReadRecorderLog(logPath, log))
        return 0;
    const std::vector<std::string> words = WordsOf(CallsOf(log, log.guiThread));
    return static_cast<size_t>(std::count(words.begin(), words.end(), word));
}

size_t GuiCallsWithin(const std::wstring& logPath, const std::string& word, size_t count)
{
    size_t seen = 0;
    // The condition stores each count as it tests it, so the last one is returned even when the
    // limit passes.
    PumpUntil([&] { return (seen = GuiCallCount(logPath, word)) >= count; }, AnswerLimitMs);
    return seen;
}

size_t MciStringCount(const std::wstring& logPath)
{
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    return MciStringsOf(log).size();
}

std::string RecordedExitWithin(const ProgramRun& run, const std::wstring& logPath, DWORD timeoutMs)
{
    const std::string system = ExitWithin(run, timeoutMs);
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    const LoggedCall* exit = nullptr;
    // There is no break: where the log holds several exit calls, the last one counts.
    for (const LoggedCall& call : log.calls)
        if (call.function == "exit")
            exit = &call;
    if (!exit)
        return system + " without exit()";
    // Parsed as a signed 64-bit number, then narrowed: a code logged as -1 becomes 0xffffffff, the
    // unsigned form that ExitWithin's code has too.
    const DWORD code = static_cast<DWORD>(std::strtoll(exit->Field("code").c_str(), nullptr, 10));
    const std::string own = ExitCode(code);
    if (exit->thread != log.guiThread)
        return own + " from another thread than the GUI thread";
    // A process may have logged its exit() and not be gone yet, so "still running" is passed on
    // rather than told as a differing code.
    if (system == own || system == "still running")
        return system;
    return system + " after exit(" + std::to_string(code) + ")";
}

ClickMark MarkClicks(const std::wstring& logPath)
{
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    return {AskTicks(log).size(), ClicksPlayed(log).size()};
}

AskedClicks ClicksAfter(const std::wstring& logPath, const ClickMark& mark, size_t asks)
{
    const auto now = [&] {
        RecorderLog log;
        ReadRecorderLog(logPath, log);
        const std::vector<int64_t> asked = AskTicks(log);
        const std::vector<PlayedClick> clicks = ClicksPlayed(log);
        AskedClicks seen;
        // The min keeps the unsigned subtraction from wrapping when a read gives fewer asks than
        // the mark: mark 3 and 2 read gives 0, not a huge count.
        seen.asks = asked.size() - std::min(mark.asks, asked.size());
        seen.clicks.assign(clicks.begin() + static_cast<long>(std::min(mark.clicks, clicks.size())), clicks.end());
        const std::vector<PlayedClick> groups = MciGroups(log);  // the end's close answers the end's wake
        // Asks above 0 mean that asked has a last element. The newest group must have begun after
        // it: an ask at tick 500 with the last group at 480 is still unanswered.
        seen.answered = seen.asks == 0 || (!groups.empty() && groups.back().ticks > asked.back());
        return seen;
    };
    AskedClicks seen;
    // With asks 0 and nothing asked since the mark this holds at once, and the quiet below does
    // the waiting.
    PumpUntil([&] { return (seen = now()).asks >= asks && seen.answered; }, SoundLimitMs);
    // A first open can take longer than the quiet: the last click is waited for until it is whole.
    const auto whole = [&] {
        RecorderLog log;
        ReadRecorderLog(logPath, log);
        const std::vector<PlayedClick> groups = MciGroups(log);
        // No group at all counts as whole, so that a wait in which no click is due can settle.
        return groups.empty() || IsWhole(groups.back());
    };
    // Both counts go into one number, so a change in either restarts the quiet: 2 asks and 5
    // strings read as 2000005. They stay apart while the strings number under a million.
    PumpUntilStill([&] { return MciStringCount(logPath) + 1000000 * now().asks; }, whole, QuietMs, SoundLimitMs);
    return now();
}
