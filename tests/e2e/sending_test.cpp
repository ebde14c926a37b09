// F5 and F4 pressed for real while a window of the driver has the focus: the lines that arrive
// there, the status line and the controls that hide and show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/lines.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/screen.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

// F4 until the program answers, then the typing's end: the sender still presses Enter once after
// a pause. Gives the status the program showed.
std::wstring Pause(const ProgramRun& run, const TypingTarget& target)
{
    const std::wstring status = PressUntilAnswered(run, VK_F4);
    WaitForQuiet(target);
    return status;
}

TEST(Sending, TypesTheTextAndEnterIntoTheFocusedWindow)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    const std::wstring texts[] = {
        L"Hello, world!",
        L"h\u00e9llo w\u00f6rld \u00f1 \u65e5\u672c\u8a9e \u0436",
        L"smile \U0001F600 and \U0001D11E clef",
        L"",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE("text " + testing::PrintToString(text));
        ClearTarget(target);
        ASSERT_EQ(StartSending(run, target, text, High), L"Running");
        EXPECT_GE(LinesWithin(target, 3, text.size()), 3u);
        ASSERT_EQ(Pause(run, target), L"Paused");
        const std::vector<std::wstring> lines = EditorLines(target);
        EXPECT_GE(lines.size(), 3u);
        EXPECT_EQ(LinesDeparture(text, lines), "");
    }
}

TEST(Sending, TextLongerThan1022UnitsIsCut)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    std::wstring text;
    for (int i = 0; i < 1100; ++i)
        text += static_cast<wchar_t>(L'a' + (i / 10) % 26);  // tens of each letter, so a cut shows
    ASSERT_EQ(StartSending(run, target, text, High), L"Running");
    EXPECT_GE(LinesWithin(target, 1, text.size()), 1u);
    ASSERT_EQ(Pause(run, target), L"Paused");
    const std::vector<std::wstring> lines = EditorLines(target);
    ASSERT_TRUE(!lines.empty());
    EXPECT_EQ(lines[0], text.substr(0, 1022));
}

TEST(Sending, StatusAndControlsFollowF5AndF4)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    const MainControls controls = MainControlsOf(run);
    ASSERT_EQ(StartSending(run, target, L"status", Low), L"Running");
    Capture status = CaptureWhen(ScreenRectOf(controls.status),
                                 [](const Capture& c) { return c.Count(Green) > 10 && c.Count(Red) == 0; });
    EXPECT_GT(status.Count(Green), 10);
    EXPECT_EQ(status.Count(Red), 0);
    EXPECT_FALSE(IsWindowVisible(controls.input));
    EXPECT_FALSE(IsWindowVisible(controls.speed));
    RECT shot, targetFrame;
    GetWindowRect(run.main, &shot);
    GetWindowRect(target.frame, &targetFrame);
    UnionRect(&shot, &shot, &targetFrame);
    SaveArtifact(CaptureScreen(shot), "main-window-running");

    ASSERT_EQ(Pause(run, target), L"Paused");
    status = CaptureWhen(ScreenRectOf(controls.status),
                         [](const Capture& c) { return c.Count(Red) > 10 && c.Count(Green) == 0; });
    EXPECT_GT(status.Count(Red), 10);
    EXPECT_EQ(status.Count(Green), 0);
    EXPECT_TRUE(IsWindowVisible(controls.input));
    EXPECT_TRUE(IsWindowVisible(controls.speed));

    // A held F4 pauses again and again: a status text changed behind its back comes back, once for
    // the press and again while the key stays down.
    FocusTarget(target);
    SetTextOf(controls.status, L"changed");
    PressKey(VK_F4);
    EXPECT_EQ(StatusWithin(run, L"Paused"), L"Paused");
    SetTextOf(controls.status, L"changed");
    EXPECT_EQ(StatusWithin(run, L"Paused"), L"Paused");
    ReleaseKey(VK_F4);
}

// Counts, not times: at High a cycle of one unit takes some 70 ms, at Low over a second. The
// text changes with the speed, so each start's lines are told apart however late a loaded
// machine hands them to the target, and so are lines that an earlier test's program typed. The
// sender's own waits show the speed exactly: 50 ms after each Enter until the pause, though Low
// was picked meanwhile, and 1000 ms after each Enter once the next start has taken Low.
TEST(Sending, NewSpeedTakesEffectAtTheNextStart)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    const MainControls controls = MainControlsOf(run);
    ASSERT_EQ(StartSending(run, target, L"x", High), L"Running");
    SendToProgram(controls.speed, CB_SETCURSEL, Low, 0);
    SetTextOf(controls.input, L"y");
    PumpFor(RateWindowMs);
    ASSERT_EQ(Pause(run, target), L"Paused");

    FocusTarget(target);
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    PumpFor(RateWindowMs);
    ASSERT_EQ(Pause(run, target), L"Paused");
    const std::vector<std::wstring> lines = EditorLines(target);
    const size_t linesAtHigh = std::count(lines.begin(), lines.end(), L"x");
    const size_t linesAtLow = std::count(lines.begin(), lines.end(), L"y");
    EXPECT_GE(linesAtHigh, 8u);
    EXPECT_LE(linesAtLow, 4u);
    EXPECT_GE(linesAtLow, 1u);

    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const std::vector<Start> starts =
        StartsOf(CallsOf(recorded, WatcherThread(recorded)), {{0, 50, u"x"}, {0, 1000, u"y"}});
    ASSERT_EQ(starts.size(), 2u);
    std::vector<int> cycles;
    EXPECT_EQ(SenderDeparture(CallsOf(recorded, SenderThread(recorded)), starts, cycles), "");
    EXPECT_GE(cycles[0], 8);
    EXPECT_GE(cycles[1], 1);
}

// What an application acts on: each unit comes as a key-down and a key-up of VK_PACKET around its
// character, and each Enter as VK_RETURN's around a carriage return, in that order, line after
// line. The F5 and F4 that the driver presses reach the target too and are left out.
TEST(Sending, EachUnitAndEnterArriveAsKeyDownCharacterAndKeyUp)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target;
    const std::wstring text = L"a\u00e9\U0001F600 ";
    SetTextAndSpeed(run, text, High);
    FocusTarget(target);
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_GE(ReadUntilAtLeast([&] { return RecordedLines(target).size(); }, 3, TypingLimitMs(3 * text.size(), 3)),
              3u);
    ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    WaitForQuiet(target);

    std::vector<std::string> received;
    for (const KeyMessage& key : RecordedKeyMessages(target))
        if (key.message == WM_CHAR || (key.value != VK_F5 && key.value != VK_F4))
            received.push_back(Described(key));
    std::vector<std::string> expected;
    for (const std::wstring& line : RecordedLines(target)) {
        for (wchar_t unit : line)
            expected.insert(expected.end(), {Described({WM_KEYDOWN, VK_PACKET}), Described({WM_CHAR, unit}),
                                             Described({WM_KEYUP, VK_PACKET})});
        expected.insert(expected.end(), {Described({WM_KEYDOWN, VK_RETURN}), Described({WM_CHAR, L'\r'}),
                                         Described({WM_KEYUP, VK_RETURN})});
    }
    EXPECT_GE(RecordedLines(target).size(), 3u);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(UnfinishedLine(target), L"");
}

}  // namespace
