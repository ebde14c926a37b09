// Answering YES ends the process with exit code 0, without waiting for a sender that is busy.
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

TEST(Shutdown, YesEndsTheProcessWithExitCodeZero)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
}

// F5 while the popup asks starts a cycle of 1022 units, over eight seconds of typing; YES then
// ends the process a second later all the same, well before the line could be done.
TEST(Shutdown, ExitDoesNotWaitForABusySender)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    SetTextOf(MainPartOf(run, InputPart), std::wstring(1022, L'w'));
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    FocusTarget(target);
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    ASSERT_GT(ReadUntilAtLeast([&] { return GetWindowTextLengthW(target.edit); }, 21, AnswerLimitMs), 20);
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(ExitWithin(run, BeforeALongLineIsDoneMs), ExitCode(0));
    EXPECT_LT(GetWindowTextLengthW(target.edit), 1022);
}

}  // namespace
