// The main window as a user sees it: its controls read back from the live windows, its colours
// and its font from the real pixels on the screen.
#include <gtest/gtest.h>

#include "checked_program.h"
#include "driver/programs.h"
#include "driver/remote_windows.h"
#include "driver/screen.h"
#include "driver/tapwell.h"

namespace {

// Runs each test once per build, starting a new program every time and stopping at once if it did
// not start. Geometry, styles and texts are checked against the table that ExpectedControls builds
// from the live client width, child by child in window order. Colours are counted as exact RGB
// values in screen captures, and the font is checked by drawing the same label here and comparing
// pixels. The constants below serve both kinds of pixel check, so a wrong value here fails the
// colour and the font tests alike.
const COLORREF Background = RGB(245, 245, 245);
const COLORREF Blue = RGB(0, 80, 160);
const COLORREF Grey = RGB(128, 128, 128);
const COLORREF DarkGrey = RGB(50, 50, 50);

// One row of the design, with the position in the parent's client coordinates. A null text or a
// zero height means that the value is not compared.
struct ExpectedControl {
    const wchar_t* className;
    const wchar_t* text;
    LONG style;
    int x, y, width, height;
    int id;
};

// Rows stand in the order in which the window's children are listed, since the test pairs them by
// index: a control added or moved in the program needs the same change here.
std::vector<ExpectedControl> ExpectedControls(Variant variant, int clientWidth)
{
    // The content is at most 520 wide and centred: a client 594 wide gives 520 and x = 37, one 500
    // wide gives 460 and x = 20.
    const int contentWidth = clientWidth < 520 ? clientWidth - 40 : 520;
    const int x = (clientWidth - contentWidth) / 2;
    // The builds differ in the wording of the speeds and in the last label, which is 5 lower and 5
    // taller in the msg build.
    const bool msg = variant == VariantMsg;
    // 0x50000000 is WS_CHILD | WS_VISIBLE; the low bits belong to the class, such as SS_CENTER (1)
    // for a Static and CBS_DROPDOWNLIST (3) for the ComboBox.
    return {
        {L"Static",
         L"========== Tapwell ==========\r\nF4 = Pause\r\nF5 = Start\r\n==============================\r\n",
         0x50000001, x, 25, contentWidth, 100, 0},
        {L"Static",
         L"Tips:\r\n1. Enter content in the input box\r\n2. Click the input box to activate\r\n3. Press F5 to run",
         0x50000000, x, 140, 300, 80, 0},
        {L"TipsImageClass", L"", 0x50000000, 320, 110, 255, 255, 0},
        {L"Static", L"Status:", 0x50000000, x, 255, 80, 22, 0},
        {L"Static", L"Ready", 0x50000000, x + 80, 255, 200, 22, 0},
        {L"Static", L"Input:", 0x50000000, 20, 363, 79, 20, 0},
        // An EDIT takes WS_BORDER off its style and draws the frame itself.
        {L"Edit", L"", 0x50000080, 20, 383, 280, 27, 0},
        {L"Static", L"Speed:", 0x50000000, 320, 363, 79, 20, 0},
        {L"ComboBox", msg ? L"Medium   (5mess/s)" : L"Medium (5/s)", 0x50000003, 320, 383, 260, 0, 0},
        {L"Static", nullptr, 0x50000001, 0, msg ? 415 : 410, 600, msg ? 25 : 20, 1001},
    };
}

// Each test runs for both builds.
class MainWindowTest : public testing::TestWithParam<Variant> {};

TEST_P(MainWindowTest, WindowAndItsTenControlsMatchTheDesign)
{
    RecordedProgram run(GetParam());
    ASSERT_TRUE(Started(run));
    EXPECT_EQ(ClassOf(run.main), L"TapwellGUI");
    EXPECT_EQ(TextOf(run.main), L"Tapwell");
    // Windows itself adds WS_CLIPSIBLINGS and WS_EX_WINDOWEDGE to a captioned top-level window, so
    // both are masked out before comparing.
    EXPECT_EQ(GetWindowLongW(run.main, GWL_STYLE) & ~WS_CLIPSIBLINGS, 0x10CA0000);
    EXPECT_EQ(GetWindowLongW(run.main, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    RECT frame;
    GetWindowRect(run.main, &frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.right - frame.left, 600);
    EXPECT_EQ(frame.bottom - frame.top, 470);

    RECT client;
    GetClientRect(run.main, &client);
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    const std::vector<ExpectedControl> expected = ExpectedControls(GetParam(), client.right);
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i + 1));
        const ExpectedControl& control = expected[i];
        const RECT rect = RectInParentClient(children[i]);
        EXPECT_EQ(ClassOf(children[i]), control.className);
        if (control.text) {
            EXPECT_EQ(TextOf(children[i]), control.text);
        }
        EXPECT_EQ(GetWindowLongW(children[i], GWL_STYLE), control.style);
        EXPECT_EQ(GetWindowLongW(children[i], GWL_EXSTYLE), 0);
        EXPECT_EQ(rect.left, control.x);
        EXPECT_EQ(rect.top, control.y);
        EXPECT_EQ(rect.right - rect.left, control.width);
        if (control.height) {  // a combobox's window is only its selection field while closed
            EXPECT_EQ(rect.bottom - rect.top, control.height);
        }
        EXPECT_EQ(GetDlgCtrlID(children[i]), control.id);
        EXPECT_TRUE(IsWindowVisible(children[i]));
    }
}

TEST_P(MainWindowTest, SpeedListHoldsTheThreeSpeedsWithMediumSelected)
{
    RecordedProgram run(GetParam());
    ASSERT_TRUE(Started(run));
    const HWND speedList = MainPartOf(run, SpeedPart);
    const bool msg = GetParam() == VariantMsg;
    const std::wstring expected[] = {
        msg ? L"Low   (1mess/s)" : L"Low    (1/s)",
        msg ? L"Medium   (5mess/s)" : L"Medium (5/s)",
        msg ? L"High   (20mess/s)" : L"High   (20/s)",
    };
    ASSERT_EQ(SendToProgram(speedList, CB_GETCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
        // Cleared for each item, so a read that fails compares as empty and not as the previous
        // item's text.
        wchar_t text[64] = L"";
        SendToProgram(speedList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), expected[i]);
    }
    // The index counts from 0, so 1 is the Medium entry.
    EXPECT_EQ(SendToProgram(speedList, CB_GETCURSEL, 0, 0), 1);
}

// Each label's text comes in its own colour and in no other label's; the background is WindowBrush's.
TEST_P(MainWindowTest, ColoursOnTheScreen)
{
    RecordedProgram run(GetParam());
    ASSERT_TRUE(Started(run));
    const struct {
        MainPart part;
        COLORREF text;
    } labels[] = {{BannerPart, DarkGrey},        {TipsPart, Blue},          {StatusCaptionPart, DarkGrey},
                  {StatusPart, Red},             {InputCaptionPart, DarkGrey}, {SpeedCaptionPart, DarkGrey},
                  {FooterPart, Grey}};
    for (const auto& label : labels) {
        SCOPED_TRACE("control " + std::to_string(label.part + 1));
        const HWND control = MainPartOf(run, label.part);
        ASSERT_TRUE(control);
        // The predicate allows for a label not yet painted; the count is checked again below, so
        // the test does not rely on it having come true.
        const Capture capture = CaptureWhen(ScreenRectOf(control),
                                            [&label](const Capture& c) { return c.Count(label.text) > 10; });
        EXPECT_GT(capture.Count(label.text), 10);
        for (COLORREF other : {Red, Green, Blue, Grey, DarkGrey})
            // Grey lies on the way from dark grey to the background, so antialiasing makes some.
            if (other != label.text && !(label.text == DarkGrey && other == Grey)) {
                EXPECT_EQ(capture.Count(other), 0);
            }
        // Text must cover less than half of its label: of the status label's 200 x 22 = 4400
        // pixels, at least 2201 must be background.
        EXPECT_GT(capture.Count(Background), capture.width * capture.height / 2);
    }
    const Capture client = CaptureScreen(ScreenRectOf(run.main));
    EXPECT_EQ(client.At(5, 5), Background);
    // The input box ends at x = 20 + 280 = 300 and the right column starts at 320. The height
    // matters too: the status text spans x = 310, but ends at y = 255 + 22 = 277.
    EXPECT_EQ(client.At(310, 300), Background);  // between the columns, under the status row
    // GetWindowRect takes in the caption and borders, so the saved picture shows the whole window;
    // each build has its own name for it.
    SaveArtifact(CaptureScreen([&run] {
                     RECT frame;
                     GetWindowRect(run.main, &frame);
                     return frame;
                 }()),
                 GetParam() == VariantMsg ? "main-window-msg" : "main-window");
}

// The labels' pixels equal the same text drawn here in the designed font, and differ from it
// drawn in the system's default font, which is what a control shows without WM_SETFONT.
TEST_P(MainWindowTest, ControlsAreDrawnInTheUiFont)
{
    RecordedProgram run(GetParam());
    ASSERT_TRUE(Started(run));
    const HWND caption = MainPartOf(run, StatusCaptionPart);
    const RECT screenRect = ScreenRectOf(caption);
    const int width = screenRect.right - screenRect.left;
    const int height = screenRect.bottom - screenRect.top;

    LOGFONTW systemFont = {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(systemFont), &systemFont);
    // A left-aligned Static wraps its text and expands tabs, so the reference is drawn with the
    // same flags.
    const UINT format = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK;
    // Drawn at the control's measured size and in its two colours, which leaves the font as the
    // only intended difference.
    const Capture inUiFont = DrawnText(L"Status:", UiFontRequest(), DarkGrey, Background, width, height, format);
    const Capture shown = CaptureWhen(screenRect, [&inUiFont](const Capture& c) { return c.Matching(inUiFont) == c.Size(); });
    const int matches[2] = {
        shown.Matching(inUiFont),
        shown.Matching(DrawnText(L"Status:", systemFont, DarkGrey, Background, width, height, format)),
    };
    // Every pixel has to agree, antialiased edges included: one that differs fails the test.
    EXPECT_EQ(matches[0], shown.width * shown.height);
    // Shows that the comparison can tell the fonts apart; if both drew alike, the match above
    // would prove nothing.
    EXPECT_LT(matches[1], shown.width * shown.height);
}

// With the empty prefix, a test's full name reads MainWindowTest.ColoursOnTheScreen/tapwell_msg,
// which is what a filter has to match.
INSTANTIATE_TEST_SUITE_P(, MainWindowTest, testing::Values(VariantTapwell, VariantMsg),
                         [](const testing::TestParamInfo<Variant>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique within the suite.
                             return std::string(info.param == VariantMsg ? "tapwell_msg" : "tapwell");
                         });

}  // namespace
