// Soak: the sending side under volume, key storms, bad input and a target that goes away. Counts
// and orders only; every wait is a poll with a generous limit.
#include <gtest/gtest.h>

#include <cstring>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/lines.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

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
std::wstring Shown(bool running)
{
    return State(running ? L"Running" : L"Paused", running, !running);
}

// Lets the sender run until the target has `lines` more whole lines of `units`, then pauses; gives
// how many arrived, none if F5 or F4 went unanswered.
size_t RunForLines(const ProgramRun& run, const TypingTarget& target, size_t lines, size_t units)
{
    FocusTarget(target);
    const std::wstring started = PressUntilAnswered(run, VK_F5);
    EXPECT_EQ(started, L"Running");
    if (started != L"Running")
        return 0;
    const size_t typed = LinesWithin(target, lines, units);
    const std::wstring paused = PressUntilAnswered(run, VK_F4);
    EXPECT_EQ(paused, L"Paused");
    return paused == L"Paused" ? typed : 0;
}

std::wstring LongText(size_t units, wchar_t first)
{
    std::wstring text;
    for (size_t i = 0; text.size() < units; ++i)
        text += static_cast<wchar_t>(first + i % 23) + std::to_wstring(i);
    return text.substr(0, units);
}

void PutOnClipboard(const std::wstring& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Puts the text into InputBox by WM_SETTEXT, or by a real paste: a click into the box, Ctrl+V.
// A paste keeps as much as the box's limit allows, still far over 1022 units.
void PutIntoInputBox(const ProgramRun& run, const std::wstring& text, bool paste)
{
    const HWND input = MainControlsOf(run).input;
    if (!paste) {
        SetTextOf(input, text);
        return;
    }
    PutOnClipboard(text);
    // A loaded Wine once let the V arrive without the Ctrl held, as one typed letter: the keys are
    // the driver's, so the paste is made again until the box shows it, three times at most.
    SetTextOf(input, L"");
    for (int attempt = 0; attempt < 3 && TextOf(input).size() <= LineUnits; ++attempt) {
        SetTextOf(input, L"");
        ClickAt(CentreOnScreen(input));
        FocusWithin(run, input);
        PressKey(VK_CONTROL);
        TapKey('V');
        ReleaseKey(VK_CONTROL);
        PumpUntil([&] { return TextOf(input).size() > LineUnits; }, AnswerLimitMs);
    }
}

// Two texts of 100,000 units, one put into InputBox by WM_SETTEXT and one pasted: each start
// captures its first 1022 units, and at High ten thousand of them arrive, line after line.
TEST(SoakSending, TenThousandUnitsOfOversizedTextsArriveExactlyInOrder)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    TypingTarget target;
    const std::wstring texts[] = {MixedLine(L'A'), MixedLine(L'B')};
    ASSERT_EQ(texts[0].size(), LineUnits);
    const MainControls controls = MainControlsOf(run);
    SendToProgram(controls.speed, CB_SETCURSEL, High, 0);
    const char* const ways[] = {"by WM_SETTEXT", "pasted"};
    size_t firstStartsLines = 0;
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(ways[which]);
        PutIntoInputBox(run, texts[which] + LongText(100000 - LineUnits, L'a'), which == 1);
        ASSERT_GT(TextOf(controls.input).size(), LineUnits);
        ASSERT_GE(RunForLines(run, target, 5, LineUnits), 5u) << ActivationLosses(target);
        WaitForQuiet(target);
        if (which == 0)
            firstStartsLines = RecordedLines(target).size();
    }

    // Under each start whole lines of its text, the last perhaps cut by the pause (none when the
    // pause fell between two lines): that pause's Enter ended the first start's lines.
    const std::vector<std::wstring>& lines = RecordedLines(target);
    const std::vector<std::wstring> under[2] = {{lines.begin(), lines.begin() + firstStartsLines},
                                                {lines.begin() + firstStartsLines, lines.end()}};
    size_t whole = 0;
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(ways[which]);
        EXPECT_EQ(LinesDeparture(texts[which], under[which]), "");
        EXPECT_GE(WholeLines(texts[which], under[which]), 5u);
        whole += WholeLines(texts[which], under[which]);
    }
    EXPECT_GE(whole * LineUnits, 10000u);
    EXPECT_EQ(UnfinishedLine(target), L"");
}

// 200 presses, F5 and F4 by turns, each held until the program answers; the typing in between
// is cut wherever a pause falls. Without the click sound's file, as every start here plays it.
TEST(SoakSending, KeyStormKeepsStatusControlsAndLinesInStep)
{
    RecordedProgram run(VariantTapwell, SoundMissing);
    ASSERT_TRUE(Started(run));
    TypingTarget target;
    const std::wstring text = L"storm \u00e9\u65e5\U0001F600\t!";
    SetTextAndSpeed(run, text, High);
    FocusTarget(target);

    const int pairs = 100;
    int outOfStep = 0;
    for (int pair = 0; pair < pairs && outOfStep == 0; ++pair) {
        SCOPED_TRACE("press pair " + std::to_string(pair + 1));
        const size_t unitsBefore = RecordedUnits(target);
        EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        const std::wstring running = ShownStateWithin(run, Shown(true));
        EXPECT_EQ(running, Shown(true));
        // Something is typed before each pause, so that pauses fall inside lines too.
        EXPECT_GT(ReadUntilAtLeast([&] { return RecordedUnits(target); }, unitsBefore + 1, AnswerLimitMs),
                  unitsBefore);
        EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        const std::wstring paused = ShownStateWithin(run, Shown(false));
        EXPECT_EQ(paused, Shown(false));
        outOfStep += (running != Shown(true)) + (paused != Shown(false));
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

    // Pause by pause, from the sender's own keystrokes: under each start whole lines of the text,
    // then at most the one line a pause cut, ended by the one Enter the design sends after it; and
    // the target, which kept the focus throughout, got every keystroke.
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const std::vector<Call> sender = CallsOf(recorded, SenderThread(recorded));
    const std::vector<Start> starts = StartsOf(CallsOf(recorded, WatcherThread(recorded)),
                                               std::vector<Start>(pairs, Start{0, 50, {}}));
    ASSERT_EQ(starts.size(), static_cast<size_t>(pairs));
    for (size_t start = 0; start < starts.size(); ++start) {
        std::vector<Call> under;
        for (const Call& call : sender)
            if (call.ticks > starts[start].ticks && (start + 1 == starts.size() || call.ticks < starts[start + 1].ticks))
                under.push_back(call);
        EXPECT_EQ(TypedDeparture(text, Typed(under)), "") << "start " << start + 1;
    }
    EXPECT_EQ(Received(target), Typed(sender));
}

// Whole lines of the text, so many at least, the last perhaps cut by the pause.
void ExpectLinesOf(const std::wstring& text, const std::vector<std::wstring>& lines, size_t wholeAtLeast)
{
    EXPECT_EQ(LinesDeparture(text, lines), "");
    EXPECT_GE(WholeLines(text, lines), wholeAtLeast);
}

// Odd units arrive as they are, and an InputBox emptied while sending changes nothing until the
// next start. In the other build, whose labels differ, with button.mp3 a folder.
TEST(SoakSending, OddUnitsAndAnEmptiedInputBox)
{
    RecordedProgram run(VariantMsg, SoundUnreadable);
    ASSERT_TRUE(Started(run));
    TypingTarget target;
    const MainControls controls = MainControlsOf(run);
    SendToProgram(controls.speed, CB_SETCURSEL, High, 0);

    {
        SCOPED_TRACE("lone surrogates, control characters, U+FFFF, a right-to-left mark");
        const std::wstring text = {L'a', 0xD800, L'b', 0xDC00, L'c', L'\t', 0x0001, 0x007F, 0xFFFF, 0x200F, L'z'};
        SetTextOf(controls.input, text);
        ASSERT_EQ(TextOf(controls.input), text);
        ClearTarget(target);
        ASSERT_GE(RunForLines(run, target, 3, text.size()), 3u);
        WaitForQuiet(target);
        ExpectLinesOf(text, RecordedLines(target), 3);
    }
    {
        SCOPED_TRACE("InputBox emptied while sending");
        SetTextOf(controls.input, L"keep");
        ClearTarget(target);
        FocusTarget(target);
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        ASSERT_GE(LinesWithin(target, 2, 4), 2u);
        SetTextOf(controls.input, L"");
        const size_t emptiedAt = RecordedLines(target).size();
        ASSERT_GE(LinesWithin(target, 5, 4), 5u);
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        WaitForQuiet(target);
        ExpectLinesOf(L"keep", RecordedLines(target), emptiedAt + 4);

        // The next start captures the empty box: Enter alone, line after line.
        ClearTarget(target);
        ASSERT_GE(RunForLines(run, target, 5, 0), 5u);
        WaitForQuiet(target);
        EXPECT_GE(RecordedLines(target).size(), 5u);
        EXPECT_EQ(RecordedLines(target), std::vector<std::wstring>(RecordedLines(target).size(), L""));
    }
}

// The keystrokes the sender has typed so far, by the recorder's log.
size_t KeystrokesTyped(const RecordedProgram& run)
{
    RecorderLog recorded;
    ReadRecorderLog(run.log, recorded);
    return Typed(CallsOf(recorded, SenderThread(recorded))).size();
}

// Where `received` departs from `typed` with only some of the keystrokes from `lostFrom` up to
// `lostUntil` left out, as "" when it does not: all typed before them arrived, all typed after
// them too, and of them only some, in order.
std::string LossDeparture(const std::wstring& received, const std::wstring& typed, size_t lostFrom, size_t lostUntil)
{
    const std::string window = " (keystrokes " + std::to_string(lostFrom + 1) + " to " + std::to_string(lostUntil) +
                               " of " + std::to_string(typed.size()) + " typed while the activation moved)";
    const size_t after = typed.size() - lostUntil;
    if (received.compare(0, lostFrom, typed, 0, lostFrom) != 0)
        return "what was typed before the first target went did not all arrive" + window;
    if (received.size() < lostFrom + after || received.compare(received.size() - after, after, typed, lostUntil, after) != 0)
        return "what was typed once the second target had the focus did not all arrive" + window;
    const std::wstring middle = received.substr(lostFrom, received.size() - after - lostFrom);
    size_t at = lostFrom;
    for (wchar_t unit : middle) {
        while (at < lostUntil && typed[at] != unit)
            ++at;
        if (at++ >= lostUntil)
            return "what arrived while the activation moved was not typed then, in that order" + window;
    }
    return "";
}

// The target is destroyed in the middle of a line: the typing goes on into whatever has the
// focus, here a second target, and F4 still pauses. The sender types every unit of every line,
// its log shows; what it typed while the activation moved from the first target to the second
// may reach neither, and nothing else may be lost.
TEST(SoakSending, TargetDestroyedMidLineTypingGoesOnAndF4StillPauses)
{
    RecordedProgram run(VariantMsg);
    ASSERT_TRUE(Started(run));
    TypingTarget first(NoEditor, 720, 60, L"First");
    TypingTarget second(NoEditor, 720, 400, L"Second");
    const std::wstring text = LongText(300, L'k');
    SetTextAndSpeed(run, text, High);
    FocusTarget(first);
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    // Units of a line after a whole one: none until that has come.
    const size_t intoALaterLine =
        ReadUntil([&] { return RecordedLines(first).empty() ? 0 : UnfinishedLine(first).size(); },
                  [](size_t units) { return units > 50; }, TypingLimitMs(2 * text.size(), 2));
    ASSERT_GT(intoALaterLine, 50u) << RecordedLines(first).size() << " lines and " << UnfinishedLine(first).size()
                                   << " units of the next";
    // What the log holds was typed before the first target takes in its queue and goes.
    const size_t typedBeforeTheEnd = KeystrokesTyped(run);
    const std::wstring receivedByFirst = Received(first);
    DestroyTarget(first);

    ASSERT_EQ(WindowName(FocusTarget(second)), WindowName(second.frame))
        << "the foreground is " << WindowName(GetForegroundWindow());
    // What the log holds now was typed before the second target had the focus for good.
    const size_t typedBeforeTheFocus = KeystrokesTyped(run);
    ASSERT_GE(LinesWithin(second, 3, text.size()), 3u)
        << RecordedUnits(second) << " units arrived, " << UnfinishedLine(second).size() << " of them unfinished; "
        << "the foreground is " << WindowName(GetForegroundWindow()) << ", the status "
        << TextOf(MainPartOf(run, StatusPart));
    ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    EXPECT_EQ(ShownStateWithin(run, Shown(false)), Shown(false));
    EXPECT_EQ(UnitsTypedWhilePaused(second), 0u);

    // The line under way when the first target went finishes here, then whole lines follow. Its
    // start went to the first target or while the activation moved, which may have taken units
    // here and there, or all the rest of it but its Enter: the sender's log below bounds the loss.
    std::vector<std::wstring> lines = RecordedLines(second);
    ASSERT_TRUE(lines.size() >= 3);
    EXPECT_LT(lines[0].size(), text.size());
    EXPECT_TRUE(lines[0].empty() || lines[0].back() == text.back()) << testing::PrintToString(lines[0]);
    lines.erase(lines.begin());
    ExpectLinesOf(text, lines, 1);
    EXPECT_EQ(WaitForSingleObject(run.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const std::wstring typed = Typed(CallsOf(recorded, SenderThread(recorded)));
    EXPECT_EQ(TypedDeparture(text, typed), "");
    EXPECT_EQ(LossDeparture(receivedByFirst + Received(second), typed, typedBeforeTheEnd, typedBeforeTheFocus), "")
        << "the first target got " << receivedByFirst.size() << " keystrokes";
}

}  // namespace
