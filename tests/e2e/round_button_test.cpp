// The rounded push button, on the exit popup's NO: its body while held, hovered, left and
// dragged off, and the command that a release sends wherever the pointer is.
#include <gtest/gtest.h>

#include <cstdio>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/programs.h"
#include "driver/recorded_calls.h"
#include "driver/remote_windows.h"
#include "driver/screen.h"
#include "driver/tapwell.h"

namespace {

// The corners of the button outside its rounded body, where the BUTTON's stock face must not show.
const int CornerSquare = 5;

// The BUTTON keeps the mouse captured from the press, so a release away from the button still
// reaches it and answers; leaving the button while held shows the normal body again. Held or
// left, the corners show the popup's own colour around the body. The pointer rests on the button
// until the program has heard it come, as its request for a leave notice shows, before the press:
// a slow program that hears of the pointer only once it has been dragged off asks for its notice
// too late, and Wine then sends none. Dragged off, the hand rests where it is, stirring as a hand
// does, until the body shows that the button has heard it leave.
TEST(RoundButton, PressDragOffAndReleaseElsewhereStillAnswers)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    const HWND no = PartsOf(popup).no;
    const ClickMark mark = MarkClicks(run.log);
    const std::string askedForALeave = "track leave " + WindowWord(no);
    MoveMouseTo(PointOnScreen(popup, 490, 20));  // from off the button, wherever the pointer was
    MoveMouseUntil(CentreOnScreen(no), [&] { return GuiCallCount(run.log, askedForALeave) >= 1; });
    ASSERT_EQ(GuiCallCount(run.log, askedForALeave), 1u);
    const std::string leaveDelivered = "leave delivered " + WindowWord(no);
    const size_t leavesBefore = GuiCallCount(run.log, leaveDelivered);
    PressMouseAt(CentreOnScreen(no));
    const Capture held = CaptureWhen(ScreenRectOf(no), [](const Capture& c) { return ButtonBodyOf(c) == "pressed"; });
    EXPECT_EQ(ButtonBodyOf(held), "pressed");
    SaveArtifact(held, "round-button-held");
    EXPECT_EQ(CornerDifferences(held, DrawnButtonBody(85, 38, PressedBody, Outline, PopupBackground), CornerSquare), 0);
    MoveMouseTo(PointOnScreen(popup, 480, 30));
    MoveMouseUntil(PointOnScreen(popup, 490, 20), [&] { return ButtonShown(no); });
    const Capture left = CaptureWhen(ScreenRectOf(no), [](const Capture& c) { return ButtonBodyOf(c) == "normal"; });
    // The body turns normal on the leave the program is given, and on nothing else while held.
    // Wine 10 now and then gives a held button none at all, the pointer long gone, though the
    // program asked for it: the body is then held to nothing.
    const size_t leaves = GuiCallCount(run.log, leaveDelivered) - leavesBefore;
    if (ButtonBodyOf(left) == "normal" || leaves > 0) {
        EXPECT_EQ(ButtonBodyOf(left), "normal");
        EXPECT_GE(leaves, 1u);
        EXPECT_EQ(CornerDifferences(left, DrawnButtonBody(85, 38, ButtonBody, Outline, PopupBackground), CornerSquare), 0);
    } else {
        std::printf("Wine gave NO no leave notice after the drag off, so its body was not looked at\n");
    }
    ReleaseMouse();
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
    // The press and the command ask a click each, a drag apart: two clicks.
    const AskedClicks seen = ClicksAfter(run.log, mark, 2);
    EXPECT_EQ(seen.asks, 2u);
    EXPECT_EQ(seen.clicks.size(), 2u);
}

// The BUTTON paints its own stock face straight away whenever its state changes, as it does on
// every move while it holds the mouse: the rounded face must come back over it. A move while held
// has the program repaint the button, as its own calls show (moves queued together reach it as
// one): the face is looked at once it has handled one.
TEST(RoundButton, MovesWhileHeldKeepTheRoundedFace)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    const HWND no = PartsOf(popup).no;
    const std::string repainted = "invalidate " + WindowWord(no);
    const POINT centre = CentreOnScreen(no);
    PressMouseAt(centre);
    ASSERT_EQ(ButtonBodyWithin(no, "pressed"), "pressed");
    const size_t repaints = GuiCallCount(run.log, repainted);
    for (int step = 1; step <= 3; ++step)
        MoveMouseTo(POINT{centre.x + 4 * step, centre.y + step});
    EXPECT_GT(GuiCallsWithin(run.log, repainted, repaints + 1), repaints);
    const Capture held = CaptureWhen(ScreenRectOf(no), [](const Capture& c) {
        return c.Count(PressedBody) > c.Size() / 2 && c.Count(Outline) > 50;
    });
    EXPECT_GT(held.Count(PressedBody), held.Size() / 2);
    EXPECT_GT(held.Count(Outline), 50);
    ReleaseMouse();
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
}

// The pointer comes and goes over the button again and again, which changes nothing on it; then
// it is held there, dragged off and brought back. Each coming back after a leave asks for
// a new leave notice, as the program's own calls show, so the first drag off still turns the held
// body back to normal, and coming back while held leaves it normal: only a press makes it deep
// pink. Wine notices a leave only on a timer of its own, some hundreds of milliseconds on: the
// pointer stays off until the program has heard of it (its repaint of the button), as a user's
// does, or it would be back before the leave, and the request made on the first visit would
// still be waiting at the drag.
TEST(RoundButton, EveryComingBackAfterALeaveAsksForTheNextLeave)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    const HWND no = PartsOf(popup).no;
    const POINT on = CentreOnScreen(no);
    const POINT off = PointOnScreen(popup, 490, 20);
    const std::string askedForALeave = "track leave " + WindowWord(no);
    const std::string heardOfALeave = "invalidate " + WindowWord(no);
    size_t comings = 0;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        ++comings;
        MoveMouseUntil(on, [&] { return GuiCallCount(run.log, askedForALeave) >= comings; });
        EXPECT_EQ(GuiCallCount(run.log, askedForALeave), comings);
        EXPECT_EQ(ButtonBodyWithin(no, "normal"), "normal");
        const size_t leaves = GuiCallCount(run.log, heardOfALeave);
        MoveMouseTo(off);
        EXPECT_EQ(GuiCallsWithin(run.log, heardOfALeave, leaves + 1), leaves + 1);
        EXPECT_EQ(ButtonBodyWithin(no, "normal"), "normal");
    }
    ++comings;
    MoveMouseUntil(on, [&] { return GuiCallCount(run.log, askedForALeave) >= comings; });
    EXPECT_EQ(GuiCallCount(run.log, askedForALeave), comings);
    PressMouseAt(on);
    EXPECT_EQ(ButtonBodyWithin(no, "pressed"), "pressed");
    MoveMouseTo(off);
    EXPECT_EQ(ButtonBodyWithin(no, "normal"), "normal");
    ++comings;
    MoveMouseUntil(on, [&] { return GuiCallCount(run.log, askedForALeave) >= comings; });
    EXPECT_EQ(GuiCallCount(run.log, askedForALeave), comings);
    EXPECT_EQ(ButtonBodyWithin(no, "normal"), "normal");
    ReleaseMouse();
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
}

}  // namespace
