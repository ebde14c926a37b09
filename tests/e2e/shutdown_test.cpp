// Closing the main window ends the process, with exit code 0, at once.
#include "bench.h"
#include "check.h"

namespace {

E2E_TEST(Shutdown, ClosingEndsTheProcessWithExitCodeZero)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_TRUE(WaitForExit(run, 10000, exitCode));
    EXPECT_EQ(exitCode, 0ul);
}

// A cycle of 1022 units at Low lasts over nine seconds; the process must not wait for it.
E2E_TEST(Shutdown, ClosingInTheMiddleOfALongTextDoesNotWaitForTheSender)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    TypingTarget target = CreateTypingTarget();
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    SetTextOf(children[6], std::wstring(1022, L'w'));
    SendMessageW(children[8], CB_SETCURSEL, 0, 0);
    FocusTarget(target);
    HoldKey(VK_F5, 300);
    ASSERT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(target.edit) > 50; }, 10000));
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_TRUE(WaitForExit(run, 4000, exitCode));
    EXPECT_EQ(exitCode, 0ul);
    EXPECT_EQ(GetWindowTextLengthW(target.edit) < 1022, true);
    DestroyTarget(target);
}

}  // namespace
