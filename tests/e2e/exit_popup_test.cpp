// The exit popup: its window and children read back, its colours and shape from the screen,
// answered with real mouse clicks, and the running state it puts back.
#include <gtest/gtest.h>

#include <string>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/remote_windows.h"
#include "driver/screen.h"
#include "driver/tapwell.h"
#include "driver/targets.h"
#include "driver/trace.h"

namespace {

const COLORREF Caption = RGB(255, 255, 255);

void ExpectRectEquals(const RECT& actual, int left, int top, int width, int height)
{
    EXPECT_EQ(actual.left, left);
    EXPECT_EQ(actual.top, top);
    EXPECT_EQ(actual.right - actual.left, width);
    EXPECT_EQ(actual.bottom - actual.top, height);
}

TEST(ExitPopup, WindowChildrenAndRegionMatchTheDesign)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    EXPECT_EQ(ClassOf(popup), L"CutePopupClass");
    EXPECT_EQ(TextOf(popup), L"");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(popup, GWL_STYLE)) & ~WS_CLIPSIBLINGS, static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(popup, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_EQ(GetWindow(popup, GW_OWNER), run.main);
    ExpectRectEquals(WindowRect(popup), 140, 210, 520, 250);  // centred on (100, 100, 700, 570)

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_TRUE(GetWindowRgn(popup, region) != ERROR);
    RECT box;
    GetRgnBox(region, &box);
    ExpectRectEquals(box, 0, 0, 519, 249);
    const struct {
        int x, y;
        bool inside;
    } points[] = {{0, 0, false},    {2, 2, false},    {517, 2, false},  {2, 247, false}, {517, 247, false},
                  {13, 13, true},    {260, 0, true},   {0, 125, true},   {505, 235, true}};
    for (const auto& point : points) {
        SCOPED_TRACE("region at " + std::to_string(point.x) + "," + std::to_string(point.y));
        EXPECT_EQ(PtInRegion(region, point.x, point.y) != FALSE, point.inside);
    }
    DeleteObject(region);

    const struct {
        const wchar_t* className;
        const wchar_t* text;
        LONG style;
        int x, y, width, height, id;
    } children[] = {
        {L"Static", L"From Nerin:", 0x50000001, 260, 70, 240, 28, 0},
        {L"Static", L"Are you sure you want to exit?", 0x50000001, 260, 105, 240, 28, 0},
        {L"Button", L"YES", 0x50000000, 270, 150, 85, 38, 100},
        {L"Button", L"NO", 0x50000000, 380, 150, 85, 38, 101},
    };
    const std::vector<HWND> shown = ChildrenInOrder(popup);
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("popup child " + std::to_string(i + 1));
        EXPECT_EQ(ClassOf(shown[i]), children[i].className);
        EXPECT_EQ(TextOf(shown[i]), children[i].text);
        EXPECT_EQ(GetWindowLongW(shown[i], GWL_STYLE) & ~BS_NOTIFY, children[i].style);
        ExpectRectEquals(RectInParentClient(shown[i]), children[i].x, children[i].y, children[i].width,
                         children[i].height);
        EXPECT_EQ(GetDlgCtrlID(shown[i]), children[i].id);
    }

    EXPECT_FALSE(IsWindowEnabled(run.main));
    EXPECT_EQ(TextOf(MainControlsOf(run).status), L"Paused");
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
}

TEST(ExitPopup, CentresOnAMovedMainWindow)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    SetWindowPos(run.main, nullptr, 37, 51, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_EQ(PlaceWithin(run.main, 37, 51, 600, 470), PlaceText(37, 51, 600, 470));
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    EXPECT_EQ(RectText(WindowRect(popup)), PlaceText(37 + 300 - 260, 51 + 235 - 125, 520, 250));
    PostMessageW(popup, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
}

TEST(ExitPopup, ColoursPortraitAndCornersOnTheScreen)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const RECT area = {140, 210, 660, 460};
    const Capture beneath = BeneathThePopup(run, area);
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    const PopupParts parts = PartsOf(popup);
    MoveMouseTo(POINT{900, 700});
    const Capture portrait = StretchedProgramBitmap(PortraitBitmap, 237, 250);
    const Capture shown = SteadyCaptureWhen(area, [&portrait](const Capture& c) { return PopupPainted(c, portrait); });
    SaveArtifact(shown, "exit-popup");

    EXPECT_EQ(shown.At(500, 20), PopupBackground);
    EXPECT_EQ(shown.At(237, 125), PopupBackground);  // just right of the portrait

    // Every pixel of the four corner squares: inside the designed region, what the popup paints
    // there (the portrait on the left, the background on the right); outside it, what was beneath.
    // Another corner diameter moves the edge of the arc by at least a pixel somewhere.
    HRGN designed = CreateRoundRectRgn(0, 0, 520, 250, 26, 26);
    const int square = 26;
    int wrongCornerPixels = 0;
    for (int left : {0, 520 - square})
        for (int top : {0, 250 - square})
            for (int y = top; y < top + square; ++y)
                for (int x = left; x < left + square; ++x) {
                    const COLORREF painted = x < 237 ? portrait.At(x, y) : PopupBackground;
                    const bool inside = PtInRegion(designed, x, y) != FALSE;
                    wrongCornerPixels += shown.At(x, y) != (inside ? painted : beneath.At(x, y));
                }
    DeleteObject(designed);
    EXPECT_EQ(wrongCornerPixels, 0);
    if (wrongCornerPixels)
        SaveArtifact(beneath, "exit-popup-beneath");
    // The portrait, 237 by 250, equals bitmap 102 stretched the same way, but in its rounded corners.
    EXPECT_EQ(PortraitDifferences(shown, portrait), 0);

    const Capture speaker = CaptureScreen(ScreenRectOf(parts.speaker));
    EXPECT_GT(speaker.Count(PopupText), 10);
    EXPECT_GT(speaker.Count(PopupBackground), speaker.Size() / 2);
    EXPECT_EQ(speaker.Matching(DrawnText(L"From Nerin:", UiFontRequest(), PopupText, PopupBackground,
                                         speaker.width, speaker.height, DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK)),
              speaker.Size());
    // The question fits its label on one line, as on Windows: it looks the same drawn without breaks.
    const Capture question = CaptureScreen(ScreenRectOf(parts.question));
    EXPECT_EQ(question.Matching(DrawnText(L"Are you sure you want to exit?", UiFontRequest(), PopupText,
                                          PopupBackground, question.width, question.height, DT_CENTER | DT_SINGLELINE)),
              question.Size());

    for (HWND button : {parts.yes, parts.no}) {
        SCOPED_TRACE("button " + testing::PrintToString(TextOf(button)));
        const Capture body = CaptureScreen(ScreenRectOf(button));
        EXPECT_GT(body.Count(ButtonBody), body.Size() / 2);
        EXPECT_GT(body.Count(Caption), 10);
        EXPECT_GT(body.Count(Outline), 50);
        EXPECT_EQ(body.Count(PressedBody), 0);
        EXPECT_EQ(body.At(body.width / 2, 0), Outline);
    }

    // Held down on NO: the deeper pink, until the release answers. On a loaded machine the press's
    // click can hold the GUI thread for seconds in its open, and Wine once sent the button a leave
    // as it got going again, with the pointer still on it: the press is then cleared as designed.
    // The hand lets go off the button, where the release commands nothing, and presses again.
    const auto held = [](const Capture& c) { return c.Count(PressedBody) > c.Size() / 2 && c.Count(ButtonBody) == 0; };
    Capture pressed;
    for (int attempt = 0; attempt < 3 && !held(pressed); ++attempt) {
        if (attempt > 0) {
            MoveMouseTo(PointOnScreen(popup, 490, 20));
            ReleaseMouse();
        }
        PressMouseAt(CentreOnScreen(parts.no));
        pressed = CaptureWhen(ScreenRectOf(parts.no), held, AnswerLimitMs / 3);
    }
    EXPECT_GT(pressed.Count(PressedBody), pressed.Size() / 2);
    EXPECT_EQ(pressed.Count(ButtonBody), 0);
    SaveArtifact(CaptureScreen(area), "exit-popup-pressed");
    ReleaseMouse();
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
}

TEST(ExitPopup, NoPutsBackReadyOrRunning)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target;

    // From Ready, and from Paused, which comes back as Ready.
    for (bool pausedFirst : {false, true}) {
        SCOPED_TRACE(pausedFirst ? "opened while paused" : "opened while ready");
        if (pausedFirst) {
            FocusTarget(target);
            ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        }
        const HWND popup = OpenExitPopup(run);
        ASSERT_TRUE(popup);
        ClickAt(CentreOnScreen(PartsOf(popup).no));
        EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
        EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
        EXPECT_TRUE(IsWindowEnabled(run.main));
    }

    // From Running: the popup pauses the typing, NO resumes it.
    ASSERT_EQ(StartSending(run, target, L"go", High), L"Running");
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    EXPECT_EQ(TextOf(MainControlsOf(run).status), L"Paused");
    EXPECT_EQ(UnitsTypedWhilePaused(target, EndsAnywhere), 0u);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(StatusWithin(run, L"Running"), L"Running");
    FocusTarget(target);  // the popup gave the foreground back to the main window
    EXPECT_GE(LinesWithin(target, 3, 10), 3u);
    FocusTarget(target);
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

TEST(ExitPopup, CloseMessageToThePopupCountsAsNoWithoutASound)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    const ClickMark mark = MarkClicks(run.log);
    PostMessageW(popup, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");
    const AskedClicks seen = ClicksAfter(run.log, mark, 0);
    EXPECT_EQ(seen.asks, 0u);
    EXPECT_EQ(seen.clicks.size(), 0u);
    EXPECT_TRUE(IsWindow(run.main));
}

TEST(ExitPopup, ButtonsClickOnPressAndAgainOnTheCommand)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    HWND popup = run.popup;
    ClickMark mark = MarkClicks(run.log);
    PressMouseAt(CentreOnScreen(PartsOf(popup).no));
    AskedClicks seen = ClicksAfter(run.log, mark, 1);
    EXPECT_EQ(seen.asks, 1u);
    EXPECT_EQ(seen.clicks.size(), 1u);
    mark = MarkClicks(run.log);
    ReleaseMouse();
    seen = ClicksAfter(run.log, mark, 1);
    EXPECT_EQ(seen.asks, 1u);
    EXPECT_EQ(seen.clicks.size(), 1u);
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);

    // A quick click: the command's ask may come while the press's click is still being sent, and
    // merge with it. The device is let go as the program ends, by the click's own thread.
    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    mark = MarkClicks(run.log);
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(RecordedExitWithin(run, run.log, ExitLimitMs), ExitCode(0));
    seen = ClicksAfter(run.log, mark, 2);
    EXPECT_EQ(seen.asks, 3u);  // the press, the command, and the end's wake of the click's thread
    EXPECT_GE(seen.clicks.size(), 1u);
    EXPECT_LE(seen.clicks.size(), 2u);
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const std::vector<std::string> strings = MciStringsOf(recorded);
    ASSERT_FALSE(strings.empty());
    EXPECT_EQ(strings.back(), "close mp3");
}

// What the sender typed after the popup opened, by its own log: the popup's "Paused" is set just
// after sending was paused.
std::wstring TypedOnceThePopupOpened(const RecordedProgram& run)
{
    RecorderLog recorded;
    ReadRecorderLog(run.log, recorded);
    const std::vector<Call> opened =
        CallsFrom(CallsOf(recorded, recorded.guiThread), "set text " + run.windows.status + " Paused");
    if (opened.empty())
        return L"(the popup never paused sending)";
    std::vector<Call> after;
    for (const Call& call : CallsOf(recorded, SenderThread(recorded)))
        if (call.ticks > opened.front().ticks)
            after.push_back(call);
    return Typed(after);
}

// YES keeps the popup a second, then the program ends. Sending paused as the popup opened: from
// then on the sender types at most the unit it had set out to type, and the Enter the design
// sends after a pause in mid-line; nothing more reaches the target.
TEST(ExitPopup, YesKeepsThePopupForASecondAndSendingPaused)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    ASSERT_EQ(StartSending(run, target, L"bye", High), L"Running");
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    WaitForQuiet(target, EndsAnywhere);
    const std::vector<std::wstring> linesAtOpen = EditorLines(target);
    const int lengthAtOpen = GetWindowTextLengthW(target.edit);
    PressMouseAt(CentreOnScreen(PartsOf(popup).yes));
    const DWORD released = GetTickCount();
    ReleaseMouse();
    PumpFor(WithinYesWaitMs);
    EXPECT_TRUE(FindExitPopup(run) == popup);
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    const DWORD gone = GetTickCount();
    EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
    // The popup waits out its second after the release, and that second is the program's one
    // wait on its way out: by its own log, the GUI thread sleeps once, and waits on no worker.
    EXPECT_GE(gone - released, YesWaitMs);
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"sleep"}), std::vector<std::string>{"sleep 1000"});
    EXPECT_EQ(EditorLines(target), linesAtOpen);
    EXPECT_EQ(GetWindowTextLengthW(target.edit), lengthAtOpen);
    const std::wstring typed = TypedOnceThePopupOpened(run);
    EXPECT_TRUE(typed.empty() || typed == L"\r" || (typed.size() == 2 && typed[1] == L'\r'))
        << testing::PrintToString(typed);
}

TEST(ExitPopup, SecondCloseAfterNoShowsAnIdenticalPopup)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const Capture portrait = StretchedProgramBitmap(PortraitBitmap, 237, 250);
    Capture shown[2];
    HRGN regions[2] = {CreateRectRgn(0, 0, 0, 0), CreateRectRgn(0, 0, 0, 0)};
    for (int showing = 0; showing < 2; ++showing) {
        const HWND popup = OpenExitPopup(run);
        ASSERT_TRUE(popup);
        MoveMouseTo(POINT{900, 700});
        shown[showing] = SteadyCaptureWhen(WindowRect(popup), [&portrait](const Capture& c) { return PopupPainted(c, portrait); });
        EXPECT_NE(GetWindowRgn(popup, regions[showing]), ERROR);
        EXPECT_EQ(ChildrenInOrder(popup).size(), 4u);
        ClickAt(CentreOnScreen(PartsOf(popup).no));
        EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    }
    EXPECT_EQ(shown[1].left, shown[0].left);
    EXPECT_EQ(shown[1].top, shown[0].top);
    EXPECT_TRUE(EqualRgn(regions[0], regions[1]));
    const std::string differences = DifferencesWithin(regions[0], shown[0], shown[1]);
    EXPECT_EQ(differences, "none");
    if (differences != "none") {
        SaveArtifact(shown[0], "exit-popup-first");
        SaveArtifact(shown[1], "exit-popup-second");
    }
    DeleteObject(regions[0]);
    DeleteObject(regions[1]);
}

TEST(ExitPopup, F5WhileAskingStartsAndNoPutsBackTheSavedState)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target(WithAnEditor);
    const MainControls controls = MainControlsOf(run);
    SetTextAndSpeed(run, L"meanwhile", High);
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    FocusTarget(target);
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_FALSE(IsWindowVisible(controls.input));
    EXPECT_GE(LinesWithin(target, 3, 10), 3u);
    EXPECT_EQ(EditorLines(target).front(), L"meanwhile");

    ClickAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    EXPECT_EQ(StatusWithin(run, L"Ready"), L"Ready");  // sending was off when the popup opened
    EXPECT_EQ(UnitsTypedWhilePaused(target, EndsAnywhere), 0u);
    EXPECT_FALSE(IsWindowVisible(controls.input));  // as the watcher left them
    EXPECT_FALSE(IsWindowVisible(controls.speed));
}

TEST(ExitPopup, CloseWhileAskingIsIgnored)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    ASSERT_EQ(PostedMessagesHandled(run, High), High);
    EXPECT_EQ(CountExitPopups(run), 1);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
    ASSERT_EQ(PostedMessagesHandled(run, Low), Low);
    EXPECT_EQ(CountExitPopups(run), 0);
    EXPECT_TRUE(IsWindow(run.main));
    EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// MainWindow is disabled while the popup asks: a click on SpeedList reaches nothing, and the
// popup itself has no keys: Enter, Escape and Tab leave it open.
TEST(ExitPopup, MainWindowTakesNoInputAndThePopupHasNoKeys)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    const ClickMark mark = MarkClicks(run.log);
    ClickAt(CentreOnScreen(MainControlsOf(run).speed));
    const AskedClicks seen = ClicksAfter(run.log, mark, 0);
    EXPECT_EQ(seen.asks, 0u);
    EXPECT_EQ(seen.clicks.size(), 0u);

    ClickAt(PointOnScreen(popup, 400, 220));  // its background, below the buttons
    for (WORD key : {VK_RETURN, VK_ESCAPE, VK_TAB})
        TapKey(key);
    PumpFor(QuietMs);  // nothing may come of them
    EXPECT_EQ(CountExitPopups(run), 1);
    EXPECT_EQ(TextOf(MainControlsOf(run).status), L"Paused");
    PostMessageW(popup, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
}

TEST(ExitPopup, DraggedByItsBackgroundAndPortraitButNotByALabel)
{
    AskingProgram run;
    ASSERT_TRUE(Asking(run));
    const HWND popup = run.popup;
    EXPECT_EQ(DragWindow(popup, PointOnScreen(popup, 400, 30), 40, 30), PlaceText(180, 240, 520, 250));
    EXPECT_EQ(DragWindow(popup, PointOnScreen(popup, 100, 120), -60, 20), PlaceText(120, 260, 520, 250));  // the portrait
    // Upwards: a release over a rounded button would answer the popup. The program handles input
    // in order, so once the drag by the background that follows has moved the popup, the drag by
    // the label has been handled, and it must not have moved it.
    DragWindow(popup, CentreOnScreen(PartsOf(popup).question), 30, -40, false);
    EXPECT_EQ(DragWindow(popup, PointOnScreen(popup, 400, 30), 10, 10), PlaceText(130, 270, 520, 250));
    PostMessageW(popup, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitPopupsWithin(run, 0), 0);
}

// Wine's count of the program's GDI objects (GetGuiResources is a stub there).
// Level, that is, but for what the same popups cost a bare program in this Wine (Wine 10 keeps a
// region of its own for each): the platform's are not the program's. The program's own objects,
// which its calls make and delete, are held exactly on every Wine: none left once the popups are
// gone.
TEST(PopupGdi, ObjectsStayLevelOverPopupsAndRepaints)
{
    ASSERT_EQ(TraceChannel(), "gdi");
    const int perPopup = WineObjectsPerPopup();
    ASSERT_GE(perPopup, 0);
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    int before = -1;
    for (int showing = 0; showing < 16; ++showing) {
        const HWND popup = OpenExitPopup(run);
        ASSERT_TRUE(popup);
        for (int i = 0; i < 20; ++i)
            RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Held until the pressed body is on the screen, so the pressed paint is counted too.
        const HWND no = PartsOf(popup).no;
        PressMouseAt(CentreOnScreen(no));
        ASSERT_GT(CaptureWhen(ScreenRectOf(no), [](const Capture& c) { return c.Count(PressedBody) > 1000; })
                      .Count(PressedBody),
                  1000);
        RedrawWindow(no, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ReleaseMouse();
        ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
        // What is made once is made by the first two showings: the first click's open, on a thread
        // of its own, makes objects of Wine's own as it goes, and how many of Wine's caches the
        // showing running beside it fills varies. Each count waits until every click asked is sent.
        if (showing == 1) {
            ClicksAfter(run.log, {}, 0);
            before = SettledGdiObjects(run);
        }
    }
    EXPECT_GT(before, 0);
    ClicksAfter(run.log, {}, 0);
    EXPECT_EQ(GdiDeparture(SettledGdiObjects(run), before, 14, perPopup), "");
    EXPECT_EQ(OwnGdiObjectsLeft(run), std::vector<std::string>());
}

}  // namespace
