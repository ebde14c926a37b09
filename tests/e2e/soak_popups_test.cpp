// Soak: the exit popup asked and answered NO hundreds of times, closes posted by the hundred
// while it asks, and YES while a long line is being typed. Counts and orders only; every wait
// is a poll with a generous limit.
#include <gtest/gtest.h>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/remote_windows.h"
#include "driver/screen.h"
#include "driver/tapwell.h"
#include "driver/targets.h"
#include "driver/trace.h"

#include <memory>

namespace {

// One close answered NO with a real click, held until the pressed body is on the screen so that
// its paint is counted with the rest; then the state that the popup saved must be back. False once
// a check of the test has failed, so that a broken program ends the run instead of failing it 200
// times.
bool AskAndAnswerNo(const ProgramRun& run, bool running, bool controlsShown)
{
    const HWND popup = OpenExitPopup(run);
    EXPECT_TRUE(popup);
    if (!popup)
        return false;
    // The popup covers StatusValue, so only its text is read while it asks.
    const HWND status = MainControlsOf(run).status;
    PumpUntil([&] { return !IsWindowEnabled(run.main) && TextOf(status) == L"Paused"; }, AnswerLimitMs);
    EXPECT_EQ(CountExitPopups(run), 1);
    EXPECT_FALSE(IsWindowEnabled(run.main));
    EXPECT_EQ(TextOf(status), L"Paused");
    EXPECT_EQ(IsWindowVisible(MainControlsOf(run).input) != FALSE, controlsShown);

    const HWND no = PartsOf(popup).no;
    PressMouseAt(CentreOnScreen(no));
    const std::string held = ButtonBodyWithin(no, "pressed");
    ReleaseMouse();
    EXPECT_EQ(held, "pressed");
    if (held != "pressed")
        return false;
    const int left = ExitPopupsWithin(run, 0);
    EXPECT_EQ(left, 0);
    if (left != 0)
        return false;
    const std::wstring restored = State(running ? L"Running" : L"Ready", running, controlsShown);
    // MainWindow erases its background under its children, so the label may be blank for a moment
    // after it first shows the state: the state checked is the one the poll saw, not a later look.
    EXPECT_EQ(ShownStateWithin(run, restored), restored);
    EXPECT_TRUE(IsWindowEnabled(run.main));
    return !testing::Test::HasFailure();
}

// The 200 closes answered NO, spread over the three states of the click sound's file and both
// builds; the file that is there costs two failing opens a close, on the GUI thread, so it gets
// the fewest.
const struct {
    SoundFile sound;
    Variant variant;
    int turns;
} NoRuns[] = {{SoundPresent, VariantTapwell, 20}, {SoundMissing, VariantTapwell, 90},
              {SoundUnreadable, VariantMsg, 90}};

// The suite's one fixture: ManyClosesAnsweredNo runs once for each of NoRuns, the others once.
class SoakPopups : public testing::TestWithParam<int> {};

// Closes answered NO, by turns from Ready (after the first, from Paused, which comes back as
// Ready) and from Running. Wine's count of the program's GDI objects, taken now and then after
// a turn from Running, must come back to what it was after the first pair of turns, but for what
// the same popups cost a bare program in this Wine; and of the objects the program's own calls
// made, none may be left.
TEST_P(SoakPopups, ManyClosesAnsweredNo)
{
    ASSERT_EQ(TraceChannel(), "gdi");
    const int perPopup = WineObjectsPerPopup();
    ASSERT_GE(perPopup, 0);
    RecordedProgram run(NoRuns[GetParam()].variant, NoRuns[GetParam()].sound);
    ASSERT_TRUE(Started(run));
    const int turns = NoRuns[GetParam()].turns;
    int level = -1;
    for (int turn = 0; turn < turns; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        const bool fromRunning = turn % 2 == 1;
        if (turn > 0) {
            ASSERT_EQ(PressUntilAnswered(run, fromRunning ? VK_F5 : VK_F4), fromRunning ? L"Running" : L"Paused");
        }
        if (!AskAndAnswerNo(run, fromRunning, !fromRunning))
            return;
        if (turn == 1) {
            ClicksAfter(run.log, {}, 0);  // the click's thread makes Wine's objects as it sends
            level = SettledGdiObjects(run);
            ASSERT_TRUE(level > 0);
        } else if (fromRunning && (turn % 20 == 19 || turn == turns - 1)) {
            // A paint may hold a few objects for a moment: the count checked is the one the poll saw.
            const int popups = turn - 1;
            int live = -1;
            PumpUntil([&] { return GdiDeparture(live = LiveGdiObjects(run), level, popups, perPopup).empty(); },
                      SettleLimitMs);
            ASSERT_EQ(GdiDeparture(live, level, popups, perPopup), "");
            ASSERT_EQ(OwnGdiObjectsLeft(run), std::vector<std::string>());
        }
    }
}
INSTANTIATE_TEST_SUITE_P(, SoakPopups, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int>& info) {
    return std::string(info.param == 0 ? "present" : info.param == 1 ? "missing" : "unreadable");
});

// A storm of 100 closes opens one popup; further storms while it asks, with F5 and F4 pressed
// between them, open none; YES still ends the program cleanly.
TEST_F(SoakPopups, CloseStormsOpenOnePopup)
{
    RecordedProgram run(VariantMsg, SoundUnreadable);
    ASSERT_TRUE(Started(run));
    const int storms = 5;
    for (int storm = 0; storm < storms; ++storm) {
        SCOPED_TRACE("storm " + std::to_string(storm + 1));
        if (storm > 0) {
            const bool start = storm % 2 == 1;
            EXPECT_EQ(PressUntilAnswered(run, start ? VK_F5 : VK_F4), start ? L"Running" : L"Paused");
        }
        for (int close = 0; close < 100; ++close)
            PostMessageW(run.main, WM_CLOSE, 0, 0);
        // Markers 2, 0, 1, 2, ...: each differs from the selection before it.
        const int marker = (storm + 2) % 3;
        ASSERT_EQ(PostedMessagesHandled(run, marker), marker);
        EXPECT_EQ(CountExitPopups(run), 1);
        EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_FALSE(IsWindowEnabled(run.main));
    }
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    EXPECT_EQ(CountExitPopups(run), 1);
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
}

// Each try takes the next build and the next state of the sound file, so that over six tries
// every pair of them comes up.
Variant TryVariant(int attempt)
{
    return attempt % 2 == 0 ? VariantTapwell : VariantMsg;
}

SoundFile TrySound(int attempt)
{
    return static_cast<SoundFile>(attempt % 3);
}

// The program of the next try, started and asking to exit.
// Each try's program is recorded, so that its end is judged by the exit() it called as well as by
// the exit code the system reports (RecordedExitWithin).
std::unique_ptr<RecordedProgram> NextTry(int attempt, const std::wstring& line, HWND& popup)
{
    std::unique_ptr<RecordedProgram> run(new RecordedProgram(TryVariant(attempt), TrySound(attempt)));
    popup = nullptr;
    if (!run->main)
        return run;
    SetTextAndSpeed(*run, line, High);
    popup = OpenExitPopup(*run);
    return run;
}

// The target's first key messages, for a check to print.
std::string FirstKeyMessages(const TypingTarget& target)
{
    std::string text;
    const std::vector<KeyMessage>& messages = RecordedKeyMessages(target);
    for (size_t i = 0; i < messages.size() && i < 12; ++i)
        text += Described(messages[i]) + ", ";
    return text;
}

std::string TryName(int attempt)
{
    const char* build = TryVariant(attempt) == VariantTapwell ? "tapwell" : "tapwell-msg";
    return "try " + std::to_string(attempt + 1) + ", " + build + ", " + SoundName(TrySound(attempt));
}

// F5 while the popup asks starts a line of 1022 units, eight seconds of typing at the least; YES
// ends the program all the same, in either build, whether the click sound's file is there,
// missing or unreadable.
// Until it ends, the sender types on into whatever window is in front, the target again once the
// popup has gone; so the line is read as far as it came before YES, and the next try's program,
// started while the last one waits out its second after YES, presses F5 only once that has ended.
TEST_F(SoakPopups, YesEndsTheProgramInTheMiddleOfALine)
{
    std::wstring line;
    for (int n = 0; line.size() < 1022; ++n)
        line += L"exit \u00e9\u65e5 " + std::to_wstring(n) + L' ';
    line.resize(1022);
    TypingTarget target;
    const int attempts = 20;
    HWND popup = nullptr;
    std::unique_ptr<RecordedProgram> run = NextTry(0, line, popup);
    std::unique_ptr<RecordedProgram> ending;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        SCOPED_TRACE(TryName(attempt));
        ASSERT_TRUE(popup);
        if (ending) {
            SCOPED_TRACE("the end of " + TryName(attempt - 1));
            ASSERT_EQ(RecordedExitWithin(*ending, ending->log, ExitLimitMs), ExitCode(0));
            ending.reset();
        }
        FocusTarget(target);
        ClearTarget(target);  // and what the last program typed on its way out
        EXPECT_EQ(PressUntilAnswered(*run, VK_F5), L"Running");
        EXPECT_GT(ReadUntilAtLeast([&] { return RecordedUnits(target); }, 1, AnswerLimitMs), 0u);
        const std::wstring typed = UnfinishedLine(target);
        EXPECT_EQ(typed, line.substr(0, typed.size()))
            << "the target lost the focus " << FocusLosses(target) << " times after it was given it; its key messages "
            << FirstKeyMessages(target);
        EXPECT_EQ(CountExitPopups(*run), 1);
        ClickAt(CentreOnScreen(PartsOf(popup).yes));
        ending = std::move(run);
        if (attempt + 1 < attempts)
            run = NextTry(attempt + 1, line, popup);
    }
    EXPECT_EQ(RecordedExitWithin(*ending, ending->log, ExitLimitMs), ExitCode(0));
}

}  // namespace
