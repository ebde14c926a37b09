// The click sound's MCI command strings, read from Wine's MCI trace of the running program.
#include <gtest/gtest.h>

#include "driver/input.h"
#include "driver/programs.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"
#include "driver/trace.h"

namespace {

const std::vector<std::string> OneClick = ClickCommands(1);

TEST(ClickSound, PlaysOnSpeedListPressesAndStartsButNotAtStartUp)
{
    ASSERT_TRUE(TraceAvailable());
    size_t before = MciCommandsSoFar().size();
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    EXPECT_EQ(MciCommandsAfter(before), std::vector<std::string>());

    before = MciCommandsSoFar().size();
    ClickAt(CentreOnScreen(MainPartOf(run, SpeedPart)));
    EXPECT_EQ(MciCommandsAfter(before), OneClick);
    TapKey(VK_ESCAPE);

    // A held F5 starts once, and each start plays the click once: held over four polls of the
    // running watcher, the 250 ms after the start each.
    TypingTarget target;
    FocusTarget(target);
    before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 1200);
    EXPECT_EQ(MciCommandsAfter(before), OneClick);
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    before = MciCommandsSoFar().size();
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_EQ(MciCommandsAfter(before), OneClick);
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

// A start hides InputBox; when it had the focus, the focus falls back to MainWindow, which
// plays the click for the focus leaving InputBox after the start's own.
TEST(ClickSound, PlaysWhenTheFocusLeavesInputBox)
{
    ASSERT_TRUE(TraceAvailable());
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    const HWND input = MainPartOf(run, InputPart);
    ClickAt(CentreOnScreen(input));
    ASSERT_EQ(FocusWithin(run, input), input);
    const size_t before = MciCommandsSoFar().size();
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_EQ(MciCommandsAfter(before), ClickCommands(2));
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

}  // namespace
