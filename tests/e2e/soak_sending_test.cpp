// Soak: the sending side under volume, key storms, bad input and a target that goes away. Counts
// and orders only; every wait is a poll with a generous limit.
#include "bench.h"
#include "check.h"
#include "soak_support.h"

namespace {

const COLORREF Red = RGB(255, 60, 60);
const COLORREF Green = RGB(0, 160, 0);
const int High = 2;
const size_t LineUnits = 1022;

// 1022 units that mix ASCII, Latin-1, CJK, characters outside the Basic Multilingual Plane and
// tabs, numbered so that no stretch of the line repeats; no surrogate pair is cut at the end.
std::wstring MixedLine(wchar_t tag)
{
    const std::wstring pieces[] = {L"Tapwell ", L"\u00e9t\u00e9 \u00df\u00f1", L"\u65e5\u672c\u8a9e",
                                   L"\U0001F600", L"\t", L"\u00a9\u00bf", L"\U0001D11E\u4e2d", L"x"};
    std::wstring line(1, tag);
    for (int n = 0; line.size() < LineUnits; ++n) {
        std::wstring piece = pieces[n % 8] + std::to_wstring(n);
        if (line.size() + piece.size() > LineUnits)
            piece = std::wstring(LineUnits - line.size(), L'.');
        line += piece;
    }
    return line;
}

bool IsPrefixOf(const std::wstring& prefix, const std::wstring& text)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// "Running" in green with InputBox and SpeedList hidden, or "Paused" in red with them shown.
bool ShowsState(const ProgramRun& run, bool running)
{
    const MainControls controls = MainControlsOf(run);
    return PumpUntil(
        [&] {
            const Capture status = CaptureScreen(ScreenRectOf(controls.status));
            return TextOf(controls.status) == (running ? L"Running" : L"Paused") &&
                   status.Count(running ? Green : Red) > 10 && status.Count(running ? Red : Green) == 0 &&
                   IsWindowVisible(controls.input) == !running && IsWindowVisible(controls.speed) == !running;
        },
        10000);
}

bool Press(const ProgramRun& run, WORD key)
{
    const wchar_t* status = key == VK_F5 ? L"Running" : L"Paused";
    const HWND statusValue = MainControlsOf(run).status;
    return HoldKeyUntil(key, [&] { return TextOf(statusValue) == status; });
}

// Lets the sender run until the target has `lines` more whole lines, then pauses.
bool RunForLines(const ProgramRun& run, const RecordingTarget& target, size_t lines, DWORD timeoutMs)
{
    const size_t goal = RecordedLines(target).size() + lines;
    FocusRecording(target);
    if (!Press(run, VK_F5))
        return false;
    const bool typed = PumpUntil([&] { return RecordedLines(target).size() >= goal; }, timeoutMs);
    return Press(run, VK_F4) && typed;
}

// Waits until nothing more arrives: the Enter that follows a pause comes after the cut unit.
void WaitForQuiet(const RecordingTarget& target)
{
    size_t units = RecordedUnits(target);
    for (int quiet = 0; quiet < 3;) {
        PumpFor(200);
        quiet = RecordedUnits(target) == units ? quiet + 1 : 0;
        units = RecordedUnits(target);
    }
}

E2E_TEST(SoakSending, TenThousandUnitsArriveExactlyInOrder)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    RecordingTarget target = CreateRecordingTarget();
    const std::wstring texts[] = {MixedLine(L'A'), MixedLine(L'B')};
    ASSERT_EQ(texts[0].size(), LineUnits);
    const MainControls controls = MainControlsOf(run);
    for (const std::wstring& text : texts) {
        SetTextOf(controls.input, text);
        SendToProgram(controls.speed, CB_SETCURSEL, High, 0);
        ASSERT_TRUE(RunForLines(run, target, 5, 300000));
        WaitForQuiet(target);
    }

    // Whole lines of the first text, perhaps one cut by the pause, then the same for the second.
    const std::vector<std::wstring>& lines = RecordedLines(target);
    size_t whole[2] = {0, 0};
    size_t cut[2] = {0, 0};
    size_t index = 0;
    for (int which = 0; which < 2; ++which) {
        for (; index < lines.size() && lines[index] == texts[which]; ++index)
            ++whole[which];
        if (index < lines.size() && IsPrefixOf(lines[index], texts[which])) {
            ++cut[which];
            ++index;
        }
    }
    EXPECT_EQ(index, lines.size());
    EXPECT_GE(whole[0], 5u);
    EXPECT_GE(whole[1], 5u);
    EXPECT_LE(cut[0], 1u);  // none when the pause fell between two lines
    EXPECT_LE(cut[1], 1u);
    EXPECT_GE((whole[0] + whole[1]) * LineUnits, 10000u);
    EXPECT_EQ(UnfinishedLine(target), L"");
    DestroyRecording(target);
}

// 200 presses, F5 and F4 by turns, each held until the program answers; the typing in between
// is cut wherever a pause falls. Without the click sound's file, as every start here plays it.
E2E_TEST(SoakSending, KeyStormKeepsStatusControlsAndLinesInStep)
{
    RunningProgram run(VariantTapwell, SoundFolder(SoundMissing));
    ASSERT_TRUE(run.main);
    RecordingTarget target = CreateRecordingTarget();
    const std::wstring text = L"storm \u00e9\u65e5\U0001F600\t!";
    const MainControls controls = MainControlsOf(run);
    SetTextOf(controls.input, text);
    SendToProgram(controls.speed, CB_SETCURSEL, High, 0);
    FocusRecording(target);

    const int pairs = 100;
    int outOfStep = 0;
    for (int pair = 0; pair < pairs && outOfStep == 0; ++pair) {
        ScopedContext context("press pair " + std::to_string(pair + 1));
        const size_t unitsBefore = RecordedUnits(target);
        EXPECT_TRUE(Press(run, VK_F5));
        outOfStep += !EXPECT_TRUE(ShowsState(run, true));
        // Something is typed before each pause, so that pauses fall inside lines too.
        EXPECT_TRUE(PumpUntil([&] { return RecordedUnits(target) > unitsBefore; }, 10000));
        EXPECT_TRUE(Press(run, VK_F4));
        outOfStep += !EXPECT_TRUE(ShowsState(run, false));
    }
    WaitForQuiet(target);

    // Each pause cuts at most one line, and a cut line is still a prefix ended by its own Enter.
    int cutLines = 0;
    int strayLines = 0;
    for (const std::wstring& line : RecordedLines(target)) {
        cutLines += line != text && IsPrefixOf(line, text);
        strayLines += !IsPrefixOf(line, text);
    }
    EXPECT_EQ(strayLines, 0);
    EXPECT_LE(cutLines, pairs);
    EXPECT_GE(RecordedLines(target).size(), static_cast<size_t>(pairs));
    EXPECT_EQ(UnfinishedLine(target), L"");
    DestroyRecording(target);
}

}  // namespace
