// A start-up whose main window cannot be created: a system-wide hook refuses the window for real,
// and the program must end at once instead of running windowless workers.
#include <gtest/gtest.h>

#include "driver/input.h"
#include "driver/limits.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/targets.h"

namespace {

const DWORD StartUpFailed = 1;

TEST(StartUp, WithoutItsMainWindowTheProgramEndsAndTouchesNoOtherWindow)
{
    TypingTarget target(WithAnEditor);
    HFONT ownFont = CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    SendMessageW(target.edit, WM_SETFONT, reinterpret_cast<WPARAM>(ownFont), FALSE);

    PROCESS_INFORMATION refused = {};
    ASSERT_TRUE(StartBuildProgram(L"hooked-start.exe", L"refuse \"" + BuildPath(L"tapwell.exe") + L"\"", L"", refused));
    // A program left running without a window would type Enter into the target on F5. Nothing is
    // to show, so F5 is pressed for as long as such a program could live, held over a poll and let
    // go over the 250 ms the watcher waits after a start.
    for (int press = 0; press < 4; ++press) {
        FocusTarget(target);
        HoldKey(VK_F5, OverAPollMs);
        PumpFor(WatcherRestMs);
    }
    ProgramRun refusedRun;
    refusedRun.process = refused;
    EXPECT_EQ(ExitWithin(refusedRun, StartLimitMs), ExitCode(StartUpFailed));
    ForgetProgram(refused);

    EXPECT_EQ(GetWindowTextLengthW(target.edit), 0);
    EXPECT_TRUE(reinterpret_cast<HFONT>(SendMessageW(target.edit, WM_GETFONT, 0, 0)) == ownFont);
    DeleteObject(ownFont);
}

}  // namespace
