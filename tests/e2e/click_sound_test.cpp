// The click sound's MCI command strings, as the program sends them: the recorder in the program
// logs each one, and each ask for a click.
#include <gtest/gtest.h>

#include <cstdio>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/programs.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/sound.h"
#include "driver/tapwell.h"
#include "driver/targets.h"

namespace {

// Whether a click can play here: the file is in place, and the session has a sound device.
bool Playable()
{
    return WhyNoSoundDevice().empty();
}

// One ask, answered by one click, which played where it could: the first opens the device, the
// later ones find it.
void ExpectOneClick(const AskedClicks& seen)
{
    EXPECT_EQ(seen.asks, 1u);
    EXPECT_TRUE(seen.answered);
    ASSERT_EQ(seen.clicks.size(), 1u);
    EXPECT_EQ(seen.clicks[0].played, Playable()) << Described(seen.clicks[0]);
}

TEST(ClickSound, PlaysOnSpeedListPressesAndStartsButNotAtStartUp)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const AskedClicks none = ClicksAfter(run.log, {}, 0);
    EXPECT_EQ(none.asks, 0u);
    EXPECT_EQ(none.clicks.size(), 0u);

    ClickMark mark = MarkClicks(run.log);
    ClickAt(CentreOnScreen(MainPartOf(run, SpeedPart)));
    ExpectOneClick(ClicksAfter(run.log, mark, 1));
    TapKey(VK_ESCAPE);

    // A held F5 starts once, and each start asks for the click once: held over four polls of the
    // running watcher, the 250 ms after the start each.
    TypingTarget target;
    FocusTarget(target);
    mark = MarkClicks(run.log);
    HoldKey(VK_F5, 4 * OverAPollMs);
    ExpectOneClick(ClicksAfter(run.log, mark, 1));
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    mark = MarkClicks(run.log);
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    ExpectOneClick(ClicksAfter(run.log, mark, 1));
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");

    // The first click opened the device, and every later one plays it again from its start.
    if (!Playable())
        return;
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const std::vector<PlayedClick> clicks = ClicksPlayed(recorded);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0].strings.size(), 3u) << Described(clicks[0]);
    EXPECT_EQ(clicks[1].strings, std::vector<std::string>{"play mp3 from 0"});
    EXPECT_EQ(clicks[2].strings, std::vector<std::string>{"play mp3 from 0"});
}

// A start hides InputBox; when it had the focus, the focus falls back to MainWindow, which asks
// for the click of the focus leaving InputBox after the watcher asked for the start's. The second
// ask may come while the first click is still being sent, and then the two merge: a click follows
// the last ask.
TEST(ClickSound, PlaysWhenTheFocusLeavesInputBox)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    const HWND input = MainPartOf(run, InputPart);
    ClickAt(CentreOnScreen(input));
    ASSERT_EQ(FocusWithin(run, input), input);
    const ClickMark mark = MarkClicks(run.log);
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    const AskedClicks seen = ClicksAfter(run.log, mark, 2);
    EXPECT_EQ(seen.asks, 2u);
    EXPECT_TRUE(seen.answered);
    EXPECT_GE(seen.clicks.size(), 1u);
    EXPECT_LE(seen.clicks.size(), 2u);
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, WatcherThread(recorded)), {"ask click"}).size(), 1u);
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"ask click"}).size(), 1u);
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
}

// The click's strings go from a thread of their own, so the window's thread answers while they are
// under way: of the probes sent while the first click's open was under way, one at least was
// answered before the open returned, as the recorder's log orders them.
TEST(ClickSound, TheWindowAnswersWhileAClickIsSent)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    WindowProbe probe(run.main);
    const ClickMark mark = MarkClicks(run.log);
    ClickAt(CentreOnScreen(MainPartOf(run, SpeedPart)));
    const AskedClicks seen = ClicksAfter(run.log, mark, 1);
    probe.Stop();
    TapKey(VK_ESCAPE);
    ASSERT_TRUE(seen.answered);
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const LoggedCall* open = nullptr;
    for (const LoggedCall& call : recorded.calls)
        if (!open && call.function == "mciSendStringA" && call.Text("command") == "open \"button.mp3\" alias mp3")
            open = &call;
    ASSERT_NE(open, nullptr) << "the first click sent no open";
    const int64_t returned = static_cast<int64_t>(open->Number("returned"));
    size_t during = 0, answered = 0;
    for (const LoggedCall& call : recorded.calls) {
        if (call.function != "Handled" || call.thread != recorded.guiThread)
            continue;
        ++answered;
        during += call.ticks > open->ticks && call.ticks < returned;
    }
    std::printf("  %zu probes answered, %zu of them while the open was under way (%.1f ms), %d timed out\n", answered,
                during, 1000.0 * static_cast<double>(returned - open->ticks) / static_cast<double>(recorded.frequency),
                probe.timedOut);
    EXPECT_GT(answered, 0u) << "the recorder logged no probe the GUI thread took";
    EXPECT_GT(during, 0u) << "the GUI thread answered nothing while the click's open was under way";
    EXPECT_EQ(probe.timedOut, 0);
}

// An MCI that never returns, as the recorder holds every string: the click's thread is stuck in
// its first string, and nothing else is. The window answers, F5 and F4 start and pause, and YES
// still ends the program with exit code 0, its end waiting for the stuck thread no longer than
// its limit.
TEST(ClickSound, AHungSoundHoldsUpNothing)
{
    HeldSound held;
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    ClickAt(CentreOnScreen(MainPartOf(run, SpeedPart)));
    TapKey(VK_ESCAPE);
    RecorderLog recorded;
    std::string unread;
    const bool stringHeld = PumpUntil(
        [&] { return ReadRecorderLog(run.log, recorded, &unread) && ClickThread(recorded) != 0; }, SoundLimitMs);
    const std::string logSaid =
        unread.empty() ? std::to_string(AskTicks(recorded).size()) + " asks for a click in the log" : "the log " + unread;
    ASSERT_TRUE(stringHeld) << "no MCI string came to be held within " << SoundLimitMs / 1000 << " s: " << logSaid;
    EXPECT_EQ(WordsOf(CallsOf(recorded, ClickThread(recorded))), std::vector<std::string>{"held play mp3 from 0"});

    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(run.main, WM_NULL, 0, 0, SMTO_NORMAL, SendLimitMs, &result))
        << "the main window did not answer";
    TypingTarget target;
    FocusTarget(target);
    EXPECT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    const HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    const double yes = NowMs();
    ClickAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_EQ(RecordedExitWithin(run, run.log, ExitLimitMs), ExitCode(0));
    std::printf("  ended %.0f ms after YES, the popup's second and the wait for the click's thread included\n",
                NowMs() - yes);
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    const std::vector<std::string> strings = WordsOf(CallsOf(recorded, ClickThread(recorded)));
    EXPECT_EQ(strings, std::vector<std::string>{"held play mp3 from 0"}) << "the stuck thread sent more";
}

}  // namespace
