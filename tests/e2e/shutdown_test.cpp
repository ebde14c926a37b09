// Answering YES ends the process with exit code 0, without waiting for a sender that is busy.
#include <gtest/gtest.h>

#include "driver/input.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

HWND YesButtonOf(HWND popup)
{
    return ChildrenInOrder(popup)[2];
}

TEST(Shutdown, YesEndsTheProcessWithExitCodeZero)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(YesButtonOf(popup)));
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_TRUE(WaitForExit(run, 10000, exitCode));
    EXPECT_EQ(exitCode, 0ul);
}

// F5 while the popup asks starts a cycle of 1022 units, over eight seconds of typing; YES then
// ends the process a second later all the same.
TEST(Shutdown, ExitDoesNotWaitForABusySender)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    TypingTarget target = CreateTypingTarget();
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    SetTextOf(children[6], std::wstring(1022, L'w'));
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    FocusTarget(target);
    HoldKey(VK_F5, 300);
    ASSERT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(target.edit) > 20; }, 10000));
    ClickAt(CentreOnScreen(YesButtonOf(popup)));
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_TRUE(WaitForExit(run, 4000, exitCode));
    EXPECT_EQ(exitCode, 0ul);
    EXPECT_LT(GetWindowTextLengthW(target.edit), 1022);
    DestroyTarget(target);
}

}  // namespace
