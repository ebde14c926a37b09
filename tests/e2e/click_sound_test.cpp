// The click sound's MCI command strings, as the program sends them: the recorder in the program
// logs each one.
#include <gtest/gtest.h>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/programs.h"
#include "driver/recorded_calls.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

const std::vector<std::string> OneClick = ClickStrings(1);
const std::vector<std::string> NoClick;

TEST(ClickSound, PlaysOnSpeedListPressesAndStartsButNotAtStartUp)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    EXPECT_EQ(MciStringsAfter(run.log, 0, 0), NoClick);

    size_t before = MciStringCount(run.log);
    ClickAt(CentreOnScreen(MainPartOf(run, SpeedPart)));
    EXPECT_EQ(MciStringsAfter(run.log, before, OneClick.size()), OneClick);
    TapKey(VK_ESCAPE);

    // A held F5 starts once, and each start plays the click once: held over four polls of the
    // running watcher, the 250 ms after the start each.
    TypingTarget target;
    FocusTarget(target);
    before = MciStringCount(run.log);
    HoldKey(VK_F5, 4 * OverAPollMs);
    EXPECT_EQ(MciStringsAfter(run.log, before, OneClick.size()), OneClick);
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    before = MciStringCount(run.log);
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_EQ(MciStringsAfter(run.log, before, OneClick.size()), OneClick);
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

// A start hides InputBox; when it had the focus, the focus falls back to MainWindow, which
// plays the click for the focus leaving InputBox after the start's own.
TEST(ClickSound, PlaysWhenTheFocusLeavesInputBox)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const HWND input = MainPartOf(run, InputPart);
    ClickAt(CentreOnScreen(input));
    ASSERT_EQ(FocusWithin(run, input), input);
    const size_t before = MciStringCount(run.log);
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_EQ(MciStringsAfter(run.log, before, 2 * OneClick.size()), ClickStrings(2));
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

}  // namespace
