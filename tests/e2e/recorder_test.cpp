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

RecorderLog LogOf(const std::wstring& path)
{
    RecorderLog log;
    EXPECT_TRUE(ReadRecorderLog(path, log));
    EXPECT_TRUE(log.ready);
    return log;
}

// The speed table, the selection cleared (CB_ERR) included, one start each, two lines or more
// each: every keystroke is the design's records in one call, every wait the design's, every start
// one click, asked by the watcher and played by the click's own thread, neither the GUI thread nor a
// worker; nothing else is polled and nothing forbidden is called. The watcher's passes, the
// start's order among them, are held at the end of every recorded run.
TEST(Recorder, TypingFollowsTheDesignsRecordsAndWaits)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target;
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
        FocusTarget(target);
        const size_t lines = RecordedLines(target).size();
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        intervals.push_back(speed.interval);
        EXPECT_GE(ReadUntilAtLeast([&] { return RecordedLines(target).size(); }, lines + 2,
                                   TypingLimitMs(2 * text.size(), 2) + 2 * speed.interval),
                  lines + 2)
            << ActivationLosses(target);
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        WaitForQuiet(target);
    }
    const RecorderLog recorded = LogOf(run.log);

    const std::vector<Call> watcher = CallsOf(recorded, WatcherThread(recorded));
    const std::u16string units(text.begin(), text.end());
    std::vector<Start> due;
    for (int interval : intervals)
        due.push_back({0, interval, units});
    const std::vector<Start> starts = StartsOf(watcher, due);
    EXPECT_EQ(starts.size(), intervals.size());
    std::vector<int> cycles;
    EXPECT_EQ(SenderDeparture(CallsOf(recorded, SenderThread(recorded)), starts, cycles), "");
    for (size_t start = 0; start < cycles.size(); ++start)
        EXPECT_GE(cycles[start], 2) << "start " << start + 1;
    for (const std::wstring& line : RecordedLines(target))
        EXPECT_EQ(text.substr(0, line.size()), line);
    EXPECT_EQ(KeysPolled(recorded), std::vector<int>({VK_F4, VK_F5}));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"click", "sleep", "ask", "post", "mci"}),
              std::vector<std::string>());
    EXPECT_EQ(WordsStarting(watcher, {"ask click", "click", "mci"}),
              std::vector<std::string>(intervals.size(), "ask click"));
    const DWORD player = ClickThread(recorded);
    EXPECT_NE(player, 0u);
    EXPECT_NE(player, recorded.guiThread);
    EXPECT_NE(player, WatcherThread(recorded));
    EXPECT_NE(player, SenderThread(recorded));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, player), {"click", "mci", "close"}),
              std::vector<std::string>(intervals.size(), "click"));
    EXPECT_EQ(ForbiddenCalls(recorded), std::vector<std::string>());
    EXPECT_EQ(ForbiddenImports(recorded), std::vector<std::string>());
}

// Each press on a rounded button clicks, and so does the command it sends; NO then closes at
// once, while YES waits a second on the GUI thread, the popup still showing, before it ends.
TEST(Recorder, ThePopupsButtonsClickTwiceAndOnlyYesWaits)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    HWND popup = run.popup;
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
    RecorderLog recorded = LogOf(run.log);
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"ask click", "sleep", "mci"}),
              std::vector<std::string>({"ask click", "ask click"}));

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
    recorded = LogOf(run.log);
    // The last ask is the end's, which wakes the click's thread to let the device go.
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"ask click", "sleep", "mci"}),
              std::vector<std::string>({"ask click", "ask click", "ask click", "ask click", "sleep 1000", "ask click"}));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, ClickThread(recorded)), {"close"}),
              std::vector<std::string>{"close sound"});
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
        AskingProgram run;
        ASSERT_TRUE(Asking(run));
        const HWND popup = run.popup;
        answer.answer(run, popup);
        EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
        const std::string main = WindowWord(run.main);
        if (answer.exits) {
            EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
        } else {
            EXPECT_EQ(GuiCallsWithin(run.log, "foreground " + main, 1), 1u);
        }
        const RecorderLog recorded = LogOf(run.log);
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
    RecordedProgram run(VariantTapwell);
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
    RecordedProgram run(VariantTapwell);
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
    ASSERT_GE(ReadUntilAtLeast([&] { return CountExitPopups(run); }, 1, AnswerLimitMs), 1)
        << "exit popups shown after the close that followed the last NO";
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
