// The click as a user hears it: the session's sound device recorded while the program runs, each
// burst of sound laid against the click as the same decoder makes it of button.mp3. Every action
// that the design gives a click must sound it once, whole; the others must stay silent.
#include <gtest/gtest.h>

#include <cstdio>

#include "checked_program.h"
#include "driver/input.h"
#include "driver/limits.h"
#include "driver/linux_proc.h"
#include "driver/listening.h"
#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/remote_windows.h"
#include "driver/sound.h"
#include "driver/tapwell.h"
#include "driver/targets.h"
#include "driver/trace.h"

namespace {

// The clicks the program sent so far, from its recorder's log.
std::vector<PlayedClick> Sent(const RecordedProgram& run)
{
    RecorderLog log;
    ReadRecorderLog(run.log, log);
    return ClicksPlayed(log);
}

// Whether the last ask's click is held in MCI for good: shown by the recorder's hold as a held
// string, and by an MCI that never returns as no string at all after the ask.
bool HeldInMci(const AskedClicks& seen)
{
    return !seen.answered || (!seen.clicks.empty() && IsHeld(seen.clicks.back()));
}

// The clicks but a last one held in MCI, which never played.
std::vector<PlayedClick> WithoutAHeldLast(std::vector<PlayedClick> clicks)
{
    if (!clicks.empty() && IsHeld(clicks.back()))
        clicks.pop_back();
    return clicks;
}

// From the driver's action to the click's first sample in the sink.
void Report(const char* action, double actionMs, const HeardClick& click)
{
    std::printf("  %s: heard %.0f ms later, correlation %.6f, gain %.4f\n", action, click.driverMs - actionMs,
                click.correlation, click.gain);
}

// A press on SpeedList as a user makes it, the list then closed again: one click, heard to its end.
size_t PressSpeedListAndHear(const RecordedProgram& run, Listener& listener, size_t count)
{
    ClickAt(CentreOnScreen(MainControlsOf(run).speed));
    const size_t heard = listener.HeardToTheEndWithin(count);
    TapKey(VK_ESCAPE);
    return heard;
}

// Each start clicks once. F5 held while sending is on starts nothing and so is silent, and so is
// F4; the click of each start comes after its F5 and before the next.
TEST(Listening, EachStartClicksOnceAndNeitherARepeatedF5NorF4Does)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    TypingTarget target;
    SetTextOf(MainControlsOf(run).input, L"hi");
    std::vector<double> pressed;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        FocusTarget(target);
        pressed.push_back(NowMs());
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        EXPECT_EQ(listener.HeardWhen(start).size(), static_cast<size_t>(start));
        HoldKey(VK_F5, OverAPollMs);  // over a poll of the watcher: nothing is to show
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        EXPECT_EQ(listener.HeardAfterSilence().size(), static_cast<size_t>(start));
    }
    const std::vector<HeardClick> clicks = listener.HeardAfterSilence();
    ASSERT_EQ(clicks.size(), 3u);
    ExpectWhole(clicks, Sent(run));
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_GT(clicks[i].driverMs, pressed[i]);
        if (i + 1 < clicks.size()) {
            EXPECT_LT(clicks[i].driverMs, pressed[i + 1]);
        }
        Report(i == 0 ? "F5, the first start" : "F5, a later start", pressed[i], clicks[i]);
    }
}

// The clicks the GUI thread asks for and those of a start stop each other whichever came first, as
// one thread of the program's plays them all: a press on SpeedList, a start from another program's
// window, and a press on SpeedList again are heard, each whole, in a user's order.
TEST(Listening, ASpeedListPressAndAStartAreHeardWholeInEitherOrder)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    TypingTarget target;
    SetTextOf(MainControlsOf(run).input, L"hi");
    double pressed = NowMs();
    ASSERT_EQ(PressSpeedListAndHear(run, listener, 1), 1u);
    const double started = NowMs();
    FocusTarget(target);
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    EXPECT_EQ(listener.HeardToTheEndWithin(2), 2u);
    ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    const double pressedAgain = NowMs();
    EXPECT_EQ(PressSpeedListAndHear(run, listener, 3), 3u);
    const std::vector<HeardClick> clicks = listener.HeardAfterSilence();
    ASSERT_EQ(clicks.size(), 3u);
    ExpectWhole(clicks, Sent(run));
    Report("a press on SpeedList", pressed, clicks[0]);
    Report("F5 after a press on SpeedList", started, clicks[1]);
    Report("a press on SpeedList after a start", pressedAgain, clicks[2]);
}

// A start with the focus in InputBox asks for two clicks in a row: the start's, asked by the
// watcher, and the main window's as the focus leaves the hidden InputBox. The second ask may come
// while the first click is still being sent, and merge with it. Each click plays, as its strings'
// answers show; a second stops the first by design, perhaps after a scrap of it or none, and a
// listener hears it whole last. A starved machine may lose the end of that click on its way to the
// sink, where nothing the program did afterwards stopped it.
TEST(Listening, SpeedListPressClicksAndAStartFromInputBoxSoundsOnce)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    const MainControls controls = MainControlsOf(run);
    double pressed = NowMs();
    ASSERT_EQ(PressSpeedListAndHear(run, listener, 1), 1u);
    std::vector<HeardClick> clicks = listener.HeardAfterSilence();
    ASSERT_EQ(clicks.size(), 1u);
    ExpectWhole(clicks[0], &Sent(run).at(0));
    Report("a press on SpeedList", pressed, clicks[0]);

    ClickAt(CentreOnScreen(controls.input));
    ASSERT_EQ(FocusWithin(run, controls.input), controls.input);
    const ClickMark mark = MarkClicks(run.log);
    pressed = NowMs();
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    const AskedClicks asked = ClicksAfter(run.log, mark, 2);
    ASSERT_TRUE(asked.answered);
    EXPECT_EQ(asked.asks, 2u);
    PumpUntil(
        [&] {
            const std::vector<HeardClick>& heard = ClicksSoFar(listener.recording);
            return heard.size() > 1 && heard.back().endArrived;
        },
        SoundLimitMs);
    clicks = listener.HeardAfterSilence();
    ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(run.log, recorded));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, WatcherThread(recorded)), {"ask click", "click"}),
              std::vector<std::string>{"ask click"});
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"ask click", "click"}),
              std::vector<std::string>({"ask click", "ask click"}));
    const std::vector<PlayedClick> sent = ClicksPlayed(recorded);
    ASSERT_GE(sent.size(), 2u);
    ASSERT_LE(sent.size(), 3u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_TRUE(sent[i].played) << Described(sent[i]);
    ASSERT_GE(clicks.size(), 2u);
    ASSERT_LE(clicks.size(), 3u);
    // The last click of the log: nothing the program did after its play stopped it.
    ExpectWhole(clicks.back(), &sent.back(), true);
    Report("F5 with the focus in InputBox", pressed, clicks.back());
}

// A rounded button clicks on the press, and the popup again on the command. Held until the first
// click has played out, a listener hears two; a quick click restarts the first before it reaches
// the sink, or its ask merges with the press's, and one is heard; a piece of the clip heard between
// the quick click's two plays is not counted. YES's second click is heard whole before the process
// ends, in the second that the popup waits.
TEST(Listening, RoundedButtonsClickOnThePressAndAgainOnTheCommand)
{
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();

    HWND popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    const double pressed = NowMs();
    PressMouseAt(CentreOnScreen(PartsOf(popup).no));
    EXPECT_GE(listener.HeardToTheEndWithin(1), 1u);
    const double released = NowMs();
    ReleaseMouse();
    ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
    std::vector<HeardClick> clicks = listener.HeardWhen(2);
    ASSERT_EQ(clicks.size(), 2u);
    ExpectWhole(clicks, Sent(run));
    Report("NO held, its press", pressed, clicks[0]);
    Report("NO held, its release", released, clicks[1]);

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
    clicks = listener.HeardWhen(3);
    const std::vector<PlayedClick> quick = Sent(run);
    ASSERT_GE(quick.size(), 3u);
    ASSERT_LE(quick.size(), 4u);
    const bool quickPressSent = quick.size() == 4;
    const size_t piece =
        clicks.size() == 4 && quickPressSent && PieceOfTheClipBetweenPlays(clicks[2], quick[2], quick[3]) ? 1 : 0;
    // The clicks heard so far, the piece left out.
    const auto counted = [piece](std::vector<HeardClick> heard) {
        if (piece && heard.size() > 2)
            heard.erase(heard.begin() + 2);
        return heard;
    };
    clicks = counted(clicks);
    ASSERT_EQ(clicks.size(), 3u);
    ExpectWhole(clicks[2], &quick.back());

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    const size_t beforeThePress = MciStringCount(run.log);
    PressMouseAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_GE(listener.HeardToTheEndWithin(piece + 4), piece + 4);
    // Where the press's click never ended in the sink, though the program sent nothing after its
    // one string (the device is open by now) all the while the listener waited, the channel lost
    // its end, not the program.
    const bool pressEndLostByTheChannel = MciStringCount(run.log) == beforeThePress + 1;
    const double yes = NowMs();
    ReleaseMouse();
    EXPECT_EQ(RecordedExitWithin(run, run.log, ExitLimitMs), ExitCode(0));
    const double ended = NowMs();
    clicks = counted(listener.HeardWhen(piece + 5));
    ASSERT_EQ(clicks.size(), 5u);
    std::vector<PlayedClick> sent = Sent(run);
    ASSERT_EQ(sent.size(), quickPressSent ? 6u : 5u);
    if (quickPressSent)
        sent.erase(sent.begin() + 2);  // the quick NO's press, stopped by its command before the sink
    for (size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i + 1));
        ExpectWhole(clicks[i], &sent[i], i == 3 && pressEndLostByTheChannel);
    }
    EXPECT_LT(clicks[4].driverMs, ended);
    Report("YES held, its release", yes, clicks[4]);
}

// Without a playable button.mp3 in the working folder every click is silent: a start, a press on
// SpeedList. The program's strings still go out, its play finding no device and its open failing,
// which the end of the recorded run holds.
TEST(Listening, NothingIsHeardWithoutAPlayableSoundFile)
{
    for (SoundFile sound : {SoundMissing, SoundUnreadable}) {
        SCOPED_TRACE(SoundName(sound));
        RecordedProgram run(VariantTapwell, sound);
        ASSERT_TRUE(Started(run));
        Listener listener;
        ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
        TypingTarget target;
        FocusTarget(target);
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        ClickAt(CentreOnScreen(MainControlsOf(run).speed));
        TapKey(VK_ESCAPE);
        EXPECT_EQ(listener.HeardAfterSilence().size(), 0u);
        const AskedClicks seen = ClicksAfter(run.log, {}, 2);
        EXPECT_EQ(seen.asks, 2u);
        ASSERT_EQ(seen.clicks.size(), 2u);
        for (const PlayedClick& click : seen.clicks)
            EXPECT_EQ(click.strings, std::vector<std::string>({"play mp3 from 0", "open \"button.mp3\" alias mp3"}))
                << Described(click);
    }
}

// The program's Linux process: its threads and open descriptors, which a leak of Wine handles
// (files, events, sound streams) shows in. Polled until they come back, since Wine's sound
// threads may still be ending.
struct UnixSide {
    int pid = 0;
    int threads = 0, descriptors = 0;
};

bool ComesBackTo(const UnixSide& before)
{
    return PumpUntil([&] { return ThreadCount(before.pid) == before.threads &&
                                  OpenDescriptors(before.pid) == before.descriptors; },
                     SettleLimitMs);
}

// Starts and pauses, over and over, with the click's file in place and the device on: every
// start plays its click and is heard, none is doubled, and the program's GDI objects, threads and
// open descriptors come back to where they were after the first starts. One click in twenty may
// lose its end to a starved machine, or all of it, and a starved click may be split: Wine drops
// what a starved stream missed, and the program's own strings show what it played. Every start
// stops the click before it, so the next start waits until this one has been heard to its end,
// as a user who listens does: on a loaded machine the sink hears a click late, and a start made
// once its beginning arrived would cut it. Where Wine's MCI can hold a string for good, a click
// that was asked and answered by no string is held there, the click's thread with it: neither it
// nor a later start's click can be heard, and the run goes on without them.
TEST(SoakListening, EveryStartIsHeardAndNothingGrows)
{
    ASSERT_EQ(TraceChannel(), "gdi");
    RecordedProgram run(VariantTapwell);
    ASSERT_TRUE(Started(run));
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    TypingTarget target;
    SetTextAndSpeed(run, L"x", High);
    FocusTarget(target);
    UnixSide unix;
    unix.pid = ClaimUnixPid("tapwell.exe");
    ASSERT_NE(unix.pid, 0);
    const int starts = 40;
    int gdi = -1;
    size_t dropped = 0;
    int heldAt = 0;
    for (int start = 1; start <= starts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const ClickMark mark = MarkClicks(run.log);
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        const size_t due = start - dropped;
        if (!heldAt && listener.HeardToTheEndWithin(due) < due) {
            if (MciMayHang() && HeldInMci(ClicksAfter(run.log, mark, 1))) {
                heldAt = start;
                std::printf("  Wine's MCI: the click of start %d was asked and its thread has sent no string since,"
                            " so neither it nor a later start's click can be heard\n",
                            start);
            } else {
                std::printf("  a busy machine: the click of start %d never reached the sink\n", start);
                ++dropped;
            }
        }
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        if (start == 2) {
            PumpFor(SilenceMs);
            gdi = SettledGdiObjects(run);
            unix.threads = ThreadCount(unix.pid);
            unix.descriptors = OpenDescriptors(unix.pid);
        }
    }
    const std::vector<HeardClick> clicks = listener.HeardAfterSilence();
    const size_t clicksDue = heldAt ? heldAt - 1 : starts;
    const AskedClicks seen = ClicksAfter(run.log, {}, starts);
    EXPECT_EQ(seen.asks, static_cast<size_t>(starts));
    // What the channel may lose below is forgiven as every start's click played: with all of them
    // played, a heard click's evidence is a played click whichever start's it was.
    const std::vector<PlayedClick> sent = heldAt ? WithoutAHeldLast(Sent(run)) : Sent(run);
    EXPECT_EQ((heldAt ? WithoutAHeldLast(seen.clicks) : seen.clicks).size(), clicksDue);
    ASSERT_EQ(sent.size(), clicksDue);
    for (size_t i = 0; i < sent.size(); ++i)
        ASSERT_TRUE(sent[i].played) << "start " << i + 1 << ": " << Described(sent[i]);
    const size_t mayBeLost = starts / 20;
    EXPECT_LE(dropped, mayBeLost);
    // A click that a starved stream splits shows as one more piece, most of the clip missing from
    // it; the program's strings above hold it to one click a start.
    size_t pieces = 0;
    for (const HeardClick& click : clicks)
        pieces += click.correlation < 0.5;
    EXPECT_GE(clicks.size(), clicksDue - dropped);
    EXPECT_LE(clicks.size(), clicksDue - dropped + pieces);
    ExpectWhole(clicks, sent, dropped < mayBeLost ? mayBeLost - dropped : 0);
    EXPECT_GT(gdi, 0);
    EXPECT_EQ(SettledGdiObjects(run), gdi);
    EXPECT_TRUE(ComesBackTo(unix)) << "threads " << ThreadCount(unix.pid) << " against " << unix.threads
                                   << ", descriptors " << OpenDescriptors(unix.pid) << " against "
                                   << unix.descriptors;
    ReleaseUnixPid(unix.pid);
}

}  // namespace
