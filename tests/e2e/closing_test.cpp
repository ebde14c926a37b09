// Closing as users close it: from the taskbar, minimized or not; with another program's window in
// front; after another program posted WM_QUIT to the program; and when Windows ends the session
// while the program types.
#include <gtest/gtest.h>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

const RECT StartFrame = {100, 100, 700, 570};    // MainWindow where start-up puts it
const RECT CentredPopup = {140, 210, 660, 460};  // the exit popup centred on that

// The taskbar's "Close window", on a window's button or its thumbnail, sends this to the window
// as it is, minimized or not.
void CloseFromTheTaskbar(const ProgramRun& run)
{
    PostMessageW(run.main, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Has the program send the line into the target at High, and gives the status it shows then.
std::wstring SendingLines(const ProgramRun& run, const TypingTarget& target, const std::wstring& line)
{
    SetTextAndSpeed(run, line, High);
    FocusTarget(target);
    return PressUntilAnswered(run, VK_F5);
}

// A minimized window is parked off the screen (Windows) or at its bottom edge (Wine): the popup
// opens centred on the window brought back to where it was, with NO on the screen to answer it.
// A window that is not minimized stays as it is.
TEST(Closing, FromTheTaskbarThePopupOpensCentredOnTheWindowWhereItWas)
{
    for (bool minimized : {true, false}) {
        SCOPED_TRACE(minimized ? "minimized" : "restored");
        RecordedProgram run(VariantTapwell);
        ASSERT_TRUE(Started(run));
        if (minimized) {
            PostMessageW(run.main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            ASSERT_TRUE(ReadUntilEqual([&] { return IsIconic(run.main) != FALSE; }, true, AnswerLimitMs));
        }
        CloseFromTheTaskbar(run);
        const HWND popup = WaitForExitPopup(run);
        ASSERT_TRUE(popup);
        EXPECT_EQ(RectText(WindowRect(popup)), RectText(CentredPopup));
        EXPECT_EQ(RectText(WindowRect(run.main)), RectText(StartFrame));
        EXPECT_FALSE(IsIconic(run.main));
        EXPECT_FALSE(IsWindowEnabled(run.main));
        ClickAt(CentreOnScreen(PartsOf(popup).no));
        EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
        EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
        EXPECT_TRUE(IsWindowEnabled(run.main));
    }
}

// Another program's window had the foreground before the popup opened: after NO, the main window
// has it, and keeps it.
TEST(Closing, AfterNoTheMainWindowIsInFrontOfAnotherProgram)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget other;
    FocusTarget(other);
    ASSERT_EQ(WindowName(GetForegroundWindow()), WindowName(other.frame));
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(WindowName(ReadUntilEqual([] { return GetForegroundWindow(); }, run.main, AnswerLimitMs)),
              WindowName(run.main));
    PumpFor(QuietMs);  // nothing may take it away meanwhile
    EXPECT_EQ(WindowName(GetForegroundWindow()), WindowName(run.main));
}

// Another program posts WM_QUIT to the GUI thread while the popup asks: the popup's loop ends and
// the state comes back as after NO, but the popup stays on the screen. Closes are ignored while
// it is there, and its YES then only closes it; the next close asks again.
TEST(Closing, AStrayQuitLeavesOnePopupWhoseYesOnlyClosesIt)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    HWND popup = run.popup;
    ASSERT_TRUE(PostThreadMessageW(run.process.dwThreadId, WM_QUIT, 0, 0));
    EXPECT_TRUE(ReadUntilEqual([&] { return IsWindowEnabled(run.main) != FALSE; }, true, AnswerLimitMs));
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
    EXPECT_EQ(FindExitPopup(run), popup);

    PostMessageW(run.main, WM_CLOSE, 0, 0);
    CloseFromTheTaskbar(run);
    ASSERT_EQ(PostedMessagesHandled(run, High), High);
    EXPECT_EQ(CountExitPopups(run), 1);

    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindowEnabled(run.main));
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    EXPECT_EQ(CountExitPopups(run), 1);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
}

// Windows asks every program before it logs off or shuts down, and other programs then ask their
// own questions ("Save changes?"), which a typed letter or Enter would answer: sending pauses as
// F4 pauses it, with the one Enter a pause in mid-line sends, and stays paused if the user cancels
// the shutdown, until the next F5.
TEST(Closing, AnEndingSessionPausesSendingAsF4Does)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target;
    ASSERT_EQ(SendingLines(run, target, L"a line that must not answer a question"), L"Running");
    ASSERT_GE(LinesWithin(target, 2, 40), 2u);
    EXPECT_EQ(SendToProgram(run.main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(ShownStateWithin(run, State(L"Paused", false, true)), State(L"Paused", false, true));
    EXPECT_EQ(UnitsTypedWhilePaused(target), 0u);
    EXPECT_EQ(UnfinishedLine(target), L"");

    FocusTarget(target);
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_GE(LinesWithin(target, 2, 40), 2u);
    ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

// While the popup asks, sending is paused already, unless F5 has started it since, which the ending
// session pauses. Either way NO then leaves it paused, with the controls shown, rather than put
// back what the popup found: a cancelled shutdown must not start typing again by itself.
TEST(Closing, AnEndingSessionWhileThePopupAsks)
{
    for (bool startedMeanwhile : {false, true}) {
        SCOPED_TRACE(startedMeanwhile ? "F5 pressed while the popup asks" : "opened while sending");
        RecordedProgram run(VariantTapwell);
        ASSERT_TRUE(Started(run));
        TypingTarget target;
        const wchar_t line[] = L"typed before the popup";
        if (!startedMeanwhile) {
            ASSERT_EQ(SendingLines(run, target, line), L"Running");
            ASSERT_GE(LinesWithin(target, 2, 40), 2u);
        } else {
            SetTextAndSpeed(run, line, High);
        }
        const HWND popup = OpenExitPopup(run);
        ASSERT_TRUE(popup);
        // The popup's own pause may cut a line, whose Enter then goes to the popup, which has
        // taken the focus: that start of a line stays the target's last text. The ending
        // session's pause, with the target in front, ends its line here.
        std::wstring cut;
        const TypingEnd end = startedMeanwhile ? EndsALine : EndsAnywhere;
        if (startedMeanwhile) {
            FocusTarget(target);
            ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        } else {
            EXPECT_EQ(UnitsTypedWhilePaused(target, end), 0u);
            cut = UnfinishedLine(target);
            EXPECT_EQ(cut, std::wstring(line).substr(0, cut.size()));
        }
        EXPECT_EQ(SendToProgram(run.main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
        EXPECT_EQ(StatusWithin(run, L"Paused"), L"Paused");
        EXPECT_EQ(UnitsTypedWhilePaused(target, end), 0u);
        EXPECT_EQ(CountExitPopups(run), 1);

        ClickAt(CentreOnScreen(PartsOf(popup).no));
        EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
        EXPECT_EQ(ShownStateWithin(run, State(L"Paused", false, true)), State(L"Paused", false, true));
        FocusTarget(target);
        EXPECT_EQ(UnitsTypedWhilePaused(target, end), 0u);
        EXPECT_EQ(UnfinishedLine(target), cut);
    }
}

}  // namespace
