// The picture panel: the tips picture on screen, stretched as designed, paint after paint.
#include <gtest/gtest.h>

#include "checked_program.h"
#include "driver/programs.h"
#include "driver/remote_windows.h"
#include "driver/screen.h"
#include "driver/tapwell.h"
#include "driver/trace.h"

namespace {

// Every pixel equals the picture stretched here the same way, and the white class background
// shows nowhere near as much as it would without the picture.
void ExpectThePicture(HWND panel)
{
    const RECT rect = ScreenRectOf(panel);
    const Capture expected = StretchedProgramBitmap(TipsBitmap, rect.right - rect.left, rect.bottom - rect.top);
    const Capture shown = CaptureWhen(rect, [&expected](const Capture& c) { return c.Matching(expected) == c.Size(); });
    EXPECT_EQ(shown.width, 255);
    EXPECT_EQ(shown.height, 255);
    EXPECT_EQ(shown.Matching(expected), shown.Size());
    EXPECT_LT(shown.Count(GetSysColor(COLOR_WINDOW)), shown.Size() / 2);
}

TEST(TipsPanel, ShowsTheTipsPictureStretchedToThePanel)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    ExpectThePicture(MainPartOf(run, TipsPanelPart));
}

// GetGuiResources is a stub under Wine; Wine's own count of the process's GDI objects is not. The
// objects the program's own calls make, each paint deletes again.
TEST(TipsPanel, RepaintsLeaveNoGdiObjectsBehind)
{
    ASSERT_EQ(TraceChannel(), "gdi");
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const HWND panel = MainPartOf(run, TipsPanelPart);
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int before = SettledGdiObjects(run);
    EXPECT_GT(before, 0);
    for (int i = 0; i < 100; ++i)
        RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(SettledGdiObjects(run), before);
    EXPECT_EQ(OwnGdiObjectsLeft(run), std::vector<std::string>());
    ExpectThePicture(panel);
}

}  // namespace
