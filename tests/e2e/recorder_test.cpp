// The program watched from inside by the recorder: every call that the design names, held against
// its tables (the keystroke records, the waits of each thread, the click's strings), and the calls
// it never makes. What the screen cannot show: Enter typed as a character, a keystroke split over
// two calls, a wait of the wrong length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// A start as the watcher made it: the moment it asked for its click, just after it stored the interval.
struct Start {
    int64_t ticks;
    int interval;
};

// Holds the sender's calls against the design's cycle and says where they first depart from it,
// or "" if they never do. An idle pass sleeps 10 ms. A cycle types each unit of the text with 8 ms
// after it, then Enter, the interval and 10 ms; a pause may cut it after any unit, and Enter, the
// interval and 10 ms still follow. The interval is the one stored by the last start before the
// Enter. The log may end anywhere. Counts the cycles that each start's interval ended.
std::string SenderDeparture(const std::vector<Call>& calls, const std::u16string& text,
                            const std::vector<Start>& starts, std::vector<int>& cyclesPerStart)
{
    cyclesPerStart.assign(starts.size(), 0);
    size_t at = 0;
    // Moves past the word due; true too at the end of the log.
    const auto expect = [&](const std::string& due) {
        if (at < calls.size() && calls[at].word != due)
            return false;
        at += at < calls.size();
        return true;
    };
    for (int cycle = 0; at < calls.size();) {
        if (calls[at].word == "sleep 10") {
            ++at;
            continue;
        }
        const std::string where = "cycle " + std::to_string(++cycle);
        for (size_t unit = 0; unit < text.size() && at < calls.size() && calls[at].word != "Enter"; ++unit) {
            const std::string due = "unit " + Hex(text[unit]);
            if (!expect(due))
                return Departure(calls, at, due, where + ", unit " + std::to_string(unit + 1));
            if (!expect("sleep 8"))
                return Departure(calls, at, "sleep 8", where + ", after unit " + std::to_string(unit + 1));
        }
        if (at == calls.size())
            break;
        if (calls[at].word != "Enter")
            return Departure(calls, at, "Enter", where + ", after its units");
        const int64_t enter = calls[at++].ticks;
        if (starts.empty() || starts[0].ticks > enter)
            return Departure(calls, at - 1, "sleep 10", where + ", before any start");
        size_t start = 0;
        while (start + 1 < starts.size() && starts[start + 1].ticks < enter)
            ++start;
        const std::string interval = "sleep " + std::to_string(starts[start].interval);
        if (!expect(interval))
            return Departure(calls, at, interval, where + ", after Enter, start " + std::to_string(start + 1));
        if (!expect("sleep 10"))
            return Departure(calls, at, "sleep 10", where + ", after the interval");
        ++cyclesPerStart[start];
    }
    return "";
}

std::vector<Start> StartsOf(const std::vector<Call>& watcherCalls, const std::vector<int>& intervals)
{
    std::vector<Start> starts;
    for (const Call& call : watcherCalls)
        if (call.word.compare(0, 10, "ask click ") == 0 && starts.size() < intervals.size())
            starts.push_back({call.ticks, intervals[starts.size()]});
    return starts;
}

RecorderLog LogOf(const std::wstring& path)
{
    RecorderLog log;
    EXPECT_TRUE(ReadRecorderLog(path, log));
    EXPECT_TRUE(log.ready);
    return log;
}

// The speed table, the selection cleared (CB_ERR) included, one start each, two lines or more
// each: every keystroke is the design's records in one call, every wait the design's, every start
// one click, asked by the watcher and played by the GUI thread; nothing else is polled and nothing
// forbidden is called. The watcher's passes are held at the end of every recorded run.
TEST(Recorder, TypingFollowsTheDesignsRecordsAndWaits)
{
    RecordedProgram run(VariantTapwell, "recorder-typing.log");
    const std::wstring& log = run.log;
    ASSERT_TRUE(Started(run));
    RecordingTarget target;
    const std::wstring text = L"a\u00e9\U0001F600";
    const struct {
        int selection;
        int interval;
    } speeds[] = {{Low, 1000}, {Medium, 200}, {High, 50}, {CB_ERR, 200}};
    const MainControls controls = MainControlsOf(run);
    SetTextOf(controls.input, text);
    std::vector<int> intervals;
    for (const auto& speed : speeds) {
        SCOPED_TRACE("selection " + std::to_string(speed.selection));
        SendToProgram(controls.speed, CB_SETCURSEL, speed.selection, 0);
        FocusRecording(target);
        const size_t lines = RecordedLines(target).size();
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        intervals.push_back(speed.interval);
        EXPECT_GE(ReadUntilAtLeast([&] { return RecordedLines(target).size(); }, lines + 2,
                                   TypingLimitMs(2 * text.size(), 2) + 2 * speed.interval),
                  lines + 2);
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        WaitForQuiet(target);
    }
    const RecorderLog recorded = LogOf(log);

    const std::vector<Call> watcher = CallsOf(recorded, WatcherThread(recorded));
    const std::vector<Start> starts = StartsOf(watcher, intervals);
    EXPECT_EQ(starts.size(), intervals.size());
    std::vector<int> cycles;
    const std::u16string units(text.begin(), text.end());
    EXPECT_EQ(SenderDeparture(CallsOf(recorded, SenderThread(recorded)), units, starts, cycles), "");
    for (size_t start = 0; start < cycles.size(); ++start)
        EXPECT_GE(cycles[start], 2) << "start " << start + 1;
    for (const std::wstring& line : RecordedLines(target))
        EXPECT_EQ(text.substr(0, line.size()), line);
    EXPECT_EQ(KeysPolled(recorded), std::vector<int>({VK_F4, VK_F5}));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"click", "sleep", "ask", "post"}),
              std::vector<std::string>(intervals.size(), "click"));
    EXPECT_EQ(ForbiddenCalls(recorded), std::vector<std::string>());
    EXPECT_EQ(ForbiddenImports(recorded), std::vector<std::string>());
}

// Each press on a rounded button clicks, and so does the command it sends; NO then closes at
// once, while YES waits a second on the GUI thread, the popup still showing, before it ends.
TEST(Recorder, ThePopupsButtonsClickTwiceAndOnlyYesWaits)
{
    RecordedProgram run(VariantTapwell, "recorder-popup.log");
    const std::wstring& log = run.log;
    ASSERT_TRUE(Started(run));
    HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
    RecorderLog recorded = LogOf(log);
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"click", "sleep"}),
              std::vector<std::string>({"click", "click"}));

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
    recorded = LogOf(log);
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"click", "sleep"}),
              std::vector<std::string>({"click", "click", "click", "click", "sleep 1000"}));
    EXPECT_EQ(ForbiddenCalls(recorded), std::vector<std::string>());
}

// However the popup is answered (YES, NO, or Alt+F4, which reaches it as WM_CLOSE), the main
// window is enabled before the popup is destroyed: destroyed while its owner is still disabled, the
// active popup would hand the activation to another program's window, as Windows does and Wine
// now and then. Then the main window is brought to the front, and YES destroys it.
TEST(Recorder, TheOwnerIsEnabledBeforeThePopupGoes)
{
    const struct {
        const char* name;
        bool exits;
        void (*answer)(const ProgramRun& run, HWND popup);
    } answers[] = {
        {"yes", true, [](const ProgramRun&, HWND popup) { ClickAt(CentreOnScreen(PartsOf(popup).yes)); }},
        {"no", false, [](const ProgramRun&, HWND popup) { ClickAt(CentreOnScreen(PartsOf(popup).no)); }},
        {"alt-f4", false,
         [](const ProgramRun& run, HWND popup) {
             // Keys go where the focus is when they arrive: the popup takes it as it opens, and a
             // busy machine may not have given it yet. No click to give it: a click makes Wine
             // line its key state up with the X keyboard's, which may let Alt go before F4.
             ASSERT_EQ(ReadUntilEqual([&] { return GetAncestor(FocusOf(run), GA_ROOT); }, popup, AnswerLimitMs),
                       popup);
             PressKey(VK_MENU);
             TapKey(VK_F4);
             ReleaseKey(VK_MENU);
         }},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        RecordedProgram run(VariantTapwell, std::string("recorder-owner-") + answer.name + ".log");
        const std::wstring& log = run.log;
        ASSERT_TRUE(Started(run));
        const HWND popup = OpenExitPopup(run);
        ASSERT_TRUE(popup);
        answer.answer(run, popup);
        EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
        const std::string main = WindowWord(run.main);
        if (answer.exits) {
            EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
        } else {
            EXPECT_EQ(GuiCallsWithin(log, "foreground " + main, 1), 1u);
        }
        const RecorderLog recorded = LogOf(log);
        std::vector<std::string> due = {"disable " + main, "enable " + main, "destroy " + WindowWord(popup),
                                        "enable " + main, "foreground " + main};
        if (answer.exits)
            due.push_back("destroy " + main);
        EXPECT_EQ(WordsStarting(CallsFrom(CallsOf(recorded, recorded.guiThread), "disable " + main),
                                {"enable", "disable", "destroy", "foreground"}),
                  due);
    }
}

// Windows asks the programs whether the session may end from the highest shutdown level down:
// start-up takes the top of the applications' range, so that sending pauses before any other
// program can ask a question that typing would answer. Wine keeps the level without showing the
// order, so the recorder reads it as it comes in, with the main window.
TEST(Recorder, TheProgramIsAskedFirstWhenTheSessionEnds)
{
    RecordedProgram run(VariantTapwell, "recorder-shutdown-level.log");
    ASSERT_TRUE(Started(run));
    const RecorderLog recorded = LogOf(run.log);
    EXPECT_EQ(Hex(recorded.shutdownLevel), Hex(0x3FF));
    EXPECT_EQ(recorded.shutdownFlags, 0u);
}

// Windows reuses the handles of destroyed windows: once the popup is gone the program never asks
// about its handle again, which a later window of any program may carry, and with it every close
// would be ignored. Answered by NO, by Alt+F4's WM_CLOSE, and again by NO.
TEST(Recorder, ThePopupsHandleIsForgottenOnceItIsGone)
{
    RecordedProgram run(VariantTapwell, "recorder-popup-handle.log");
    ASSERT_TRUE(Started(run));
    std::vector<HWND> popups;
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing + 1));
        const HWND popup = OpenExitPopup(run);
        ASSERT_TRUE(popup);
        popups.push_back(popup);
        if (showing == 1)
            PostMessageW(popup, WM_CLOSE, 0, 0);
        else
            ClickAt(CentreOnScreen(PartsOf(popup).no));
        ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
        ASSERT_EQ(StatusWithin(run, L"Ready"), L"Ready");
    }
    // One more close after the last NO: its answer may ask about the old handle, and must not.
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForExitPopup(run));
    const RecorderLog recorded = LogOf(run.log);
    const std::vector<Call> gui = CallsOf(recorded, recorded.guiThread);
    for (HWND popup : popups) {
        const std::string word = WindowWord(popup);
        const std::vector<std::string> after = WordsOf(CallsFrom(gui, "destroy " + word));
        EXPECT_NE(after.size(), 0u) << "popup " << word << " was never destroyed";
        EXPECT_EQ(std::count(after.begin(), after.end(), "is window " + word), 0) << "popup " << word;
    }
}

}  // namespace
