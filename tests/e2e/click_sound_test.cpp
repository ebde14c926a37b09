// The click sound's MCI command strings, read from Wine's MCI trace of the running program.
#include <gtest/gtest.h>

#include "driver/input.h"
#include "driver/programs.h"
#include "driver/remote_windows.h"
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
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    EXPECT_EQ(MciCommandsAfter(before), std::vector<std::string>());

    before = MciCommandsSoFar().size();
    ClickAt(CentreOnScreen(children[8]));
    EXPECT_EQ(MciCommandsAfter(before), OneClick);
    HoldKey(VK_ESCAPE, 50);

    // A held F5 starts once, and each start plays the click once.
    TypingTarget target = CreateTypingTarget();
    FocusTarget(target);
    before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 1200);
    EXPECT_EQ(MciCommandsAfter(before), OneClick);
    HoldKey(VK_F4, 300);
    before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 300);
    EXPECT_EQ(MciCommandsAfter(before), OneClick);
    HoldKey(VK_F4, 300);
    DestroyTarget(target);
}

// A start hides InputBox; when it had the focus, the focus falls back to MainWindow, which
// plays the click for the focus leaving InputBox after the start's own.
TEST(ClickSound, PlaysWhenTheFocusLeavesInputBox)
{
    ASSERT_TRUE(TraceAvailable());
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    const HWND input = ChildrenInOrder(run.main)[6];
    ClickAt(CentreOnScreen(input));
    const size_t before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 300);
    EXPECT_EQ(MciCommandsAfter(before), ClickCommands(2));
    HoldKey(VK_F4, 300);
}

}  // namespace
