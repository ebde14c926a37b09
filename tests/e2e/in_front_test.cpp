// F5 pressed with Tapwell itself in front, as a new user tries it: the start hides InputBox and
// SpeedList before the sender types, so the focus has left them and nothing typed reaches them.
// A letter typed into SpeedList picks the entry it begins ("H", High), and one typed into InputBox
// joins its text: either would change what the next start sends.
#include <gtest/gtest.h>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/tapwell.h"

namespace {

// The Enters the sender has pressed so far.
size_t EntersSent(const std::wstring& logPath)
{
    RecorderLog log;
    if (!ReadRecorderLog(logPath, log))
        return 0;
    const std::vector<std::string> words = WordsOf(CallsOf(log, SenderThread(log)));
    return static_cast<size_t>(std::count(words.begin(), words.end(), "Enter"));
}

const struct Try {
    MainPart focus;
    const wchar_t* text;
    int speed;
} Tries[] = {
    {SpeedPart, L"Hello", Low},       {SpeedPart, L"Mmm test", Low},  {SpeedPart, L"Low", High},
    {SpeedPart, L"hi there", Medium}, {SpeedPart, L"medium", High},   {SpeedPart, L"low", Medium},
    {InputPart, L"Hello", Low},       {InputPart, L"Mmm test", High}, {InputPart, L"x", Medium},
    {InputPart, L"Low", High},        {InputPart, L"a b", Low},       {InputPart, L"Hi", Medium},
};

// Each try: the text and the speed set, the control clicked (SpeedList's list closed again with
// Escape, as a user does), then F5 held until "Running", one line typed at least, and F4. The
// text and the speed are then as they were set.
TEST(InFront, F5WithTheFocusInTapwellsOwnControlsTypesIntoNeither)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const MainControls controls = MainControlsOf(run);
    int tryNumber = 0;
    for (const Try& attempt : Tries) {
        SCOPED_TRACE("try " + std::to_string(++tryNumber) + (attempt.focus == SpeedPart ? ", SpeedList" : ", InputBox"));
        SetTextAndSpeed(run, attempt.text, attempt.speed);
        const HWND focus = MainPartOf(run, attempt.focus);
        ClickAt(CentreOnScreen(focus));
        if (attempt.focus == SpeedPart)
            TapKey(VK_ESCAPE);
        ASSERT_EQ(FocusWithin(run, focus), focus);
        ASSERT_EQ(ReadUntilEqual([] { return GetForegroundWindow(); }, run.main, AnswerLimitMs), run.main);
        const size_t enters = EntersSent(run.log);
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        EXPECT_GE(ReadUntilAtLeast([&] { return EntersSent(run.log); }, enters + 1, TypingLimitMs(16, 1)), enters + 1);
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        ASSERT_TRUE(IsWindowVisible(controls.speed) && IsWindowVisible(controls.input));
        EXPECT_EQ(SendToProgram(controls.speed, CB_GETCURSEL, 0, 0), attempt.speed);
        EXPECT_EQ(TextOf(controls.input), attempt.text);
    }
}

}  // namespace
