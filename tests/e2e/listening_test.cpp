// The click as a user hears it: the session's sound device recorded while the program runs, each
// burst of sound laid against the click as the same decoder makes it of button.mp3. Every action
// that the design gives a click must sound it once, whole; the others must stay silent.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/input.h"
#include "driver/limits.h"
#include "driver/linux_proc.h"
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

// A recording of the session's sink that lasts as long as the test.
struct Listener {
    SoundRecording recording;
    bool listening = false;
    Listener() { listening = StartRecording(recording); }
    // A failed test keeps its recording, in the session's sound folder, to be looked into.
    ~Listener()
    {
        if (listening)
            StopRecording(recording, testing::Test::HasFailure());
    }
    size_t Heard() { return ClicksSoFar(recording).size(); }
    // Waits until `count` clicks have been heard in all, then as long as a stray one would take to
    // come; every click heard so far.
    std::vector<HeardClick> HeardWhen(size_t count)
    {
        HeardWithin(count);
        return HeardAfterSilence();
    }
    // Waits until `count` clicks have been heard in all, and gives how many were.
    size_t HeardWithin(size_t count)
    {
        return ReadUntilAtLeast([&] { return Heard(); }, count, SoundLimitMs);
    }
    // Waits until `count` clicks have been heard, the last of them to its end, as a user holding a
    // button hears it before letting go; gives how many were heard.
    size_t HeardToTheEndWithin(size_t count)
    {
        return ReadUntil([&] { return ClicksSoFar(recording); },
                         [count](const std::vector<HeardClick>& seen) {
                             return seen.size() > count || (seen.size() == count && seen.back().endArrived);
                         },
                         SoundLimitMs)
            .size();
    }
    std::vector<HeardClick> HeardAfterSilence()
    {
        PumpFor(SilenceMs);
        return ClicksSoFar(recording);
    }
};

// A click heard is the clip, all of it and unchanged. A hole of silence inside it, or a jump ahead,
// is the machine starving Wine's stream, which then drops what it missed, up to most of the click:
// that is said, not taken for a cut clip, and what did arrive must be the clip's. When a starved
// stream stalls near a click's end, Wine drops the late rest, and the recording cannot tell that
// from a clip stopped early; a clip that Wine stops early, though (too little silence after the
// click), loses the end of every click. So a long run may let a few ends go, when `endMayBeLost`.
void ExpectWhole(const HeardClick& click, bool endMayBeLost = false)
{
    EXPECT_GT(click.match, 0.99);
    EXPECT_NEAR(click.gain, 1.0, 0.01);
    if (!click.endArrived && endMayBeLost) {
        std::printf("  a busy machine: a click stopped %.0f ms into it, %ld frames missing\n", click.heardUntilMs,
                    click.missingFrames);
        return;
    }
    EXPECT_TRUE(click.endArrived) << "the clip was stopped " << click.heardUntilMs << " ms into it";
    EXPECT_TRUE(click.whole || click.holes > 0 || click.skips > 0) << click.missingFrames << " frames missing";
    if (click.holes > 0 || click.skips > 0)
        std::printf("  a busy machine: %d holes in a click, %.0f ms together, and %d jumps ahead; %ld frames lost,"
                    " correlation with the whole clip %.6f\n",
                    click.holes, click.holesMs, click.skips, click.missingFrames, click.correlation);
}

// Each click whole, but for up to `endsMayBeLost` whose end never arrived.
void ExpectWhole(const std::vector<HeardClick>& clicks, size_t endsMayBeLost = 0)
{
    size_t endsLost = 0;
    for (size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i + 1));
        const bool mayBeLost = endsLost < endsMayBeLost;
        endsLost += mayBeLost && !clicks[i].endArrived;
        ExpectWhole(clicks[i], mayBeLost);
    }
}

// From the driver's action to the click's first sample in the sink.
void Report(const char* action, double actionMs, const HeardClick& click)
{
    std::printf("  %s: heard %.0f ms later, correlation %.6f, gain %.4f\n", action, click.driverMs - actionMs,
                click.correlation, click.gain);
}

// Each start clicks once. F5 held while sending is on starts nothing and so is silent, and so is
// F4; the click of each start comes after its F5 and before the next.
TEST(Listening, EachStartClicksOnceAndNeitherARepeatedF5NorF4Does)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    RecordingTarget target;
    SetTextOf(MainControlsOf(run).input, L"hi");
    std::vector<double> pressed;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        FocusRecording(target);
        pressed.push_back(NowMs());
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        EXPECT_EQ(listener.HeardWhen(start).size(), static_cast<size_t>(start));
        HoldKey(VK_F5, 300);  // over a poll of the watcher: nothing is to show
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        EXPECT_EQ(listener.HeardAfterSilence().size(), static_cast<size_t>(start));
    }
    const std::vector<HeardClick> clicks = listener.HeardAfterSilence();
    ASSERT_EQ(clicks.size(), 3u);
    ExpectWhole(clicks);
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_GT(clicks[i].driverMs, pressed[i]);
        if (i + 1 < clicks.size()) {
            EXPECT_LT(clicks[i].driverMs, pressed[i + 1]);
        }
        Report(i == 0 ? "F5, the first start" : "F5, a later start", pressed[i], clicks[i]);
    }
}

// The last MCI call of the log is a play: nothing the program did after it stopped the clip.
bool LastMciCallIsAPlay(const std::wstring& logPath)
{
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    const LoggedCall* last = nullptr;
    for (const LoggedCall& call : log.calls)
        if (call.function == "mciSendStringA" && !call.fields.empty())
            last = &call;
    return last && TextIn(last->fields[0]) == "play mp3";
}

// A press on SpeedList clicks once. A start with the focus in InputBox gives two clicks in a row,
// the start's from the watcher and the main window's as the focus leaves the hidden InputBox: the
// program sends both, as its own calls show. The second restarts the first, perhaps after a scrap
// of it on a slow machine, and a listener hears it whole last; how soon is the machine's. A
// starved machine may lose the end of that click on its way to the sink, where nothing the program
// did afterwards stopped it: that is said, and what arrived must be the clip's.
TEST(Listening, SpeedListPressClicksAndAStartFromInputBoxSoundsOnce)
{
    const std::wstring log = ArtifactPath("recorder-listening-focus.log");
    RunningProgram run(VariantTapwell, L"", log);
    ASSERT_TRUE(run.main);
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    const MainControls controls = MainControlsOf(run);
    double pressed = NowMs();
    ClickAt(CentreOnScreen(controls.speed));
    std::vector<HeardClick> clicks = listener.HeardWhen(1);
    TapKey(VK_ESCAPE);
    ASSERT_EQ(clicks.size(), 1u);
    ExpectWhole(clicks[0]);
    Report("a press on SpeedList", pressed, clicks[0]);

    ClickAt(CentreOnScreen(controls.input));
    ASSERT_EQ(FocusWithin(run, controls.input), controls.input);
    pressed = NowMs();
    ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
    ASSERT_GE(GuiCallsWithin(log, "click", 2), 2u);
    PumpUntil(
        [&] {
            const std::vector<HeardClick>& heard = ClicksSoFar(listener.recording);
            return heard.size() > 1 && heard.back().endArrived;
        },
        SoundLimitMs);
    clicks = listener.HeardAfterSilence();
    ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
    RecorderLog recorded;
    ASSERT_TRUE(ReadRecorderLog(log, recorded));
    EXPECT_EQ(WordsStarting(CallsOf(recorded, WatcherThread(recorded)), {"click"}), std::vector<std::string>{"click"});
    EXPECT_EQ(WordsStarting(CallsOf(recorded, recorded.guiThread), {"click"}),
              std::vector<std::string>({"click", "click"}));
    ASSERT_GE(clicks.size(), 2u);
    ASSERT_LE(clicks.size(), 3u);
    ExpectWhole(clicks.back(), LastMciCallIsAPlay(log));
    Report("F5 with the focus in InputBox", pressed, clicks.back());
}

// A rounded button clicks on the press, and the popup again on the command. Held until the first
// click has played out, a listener hears two; a quick click restarts the first before
// it reaches the sink, and one is heard. YES's second click is heard whole before the process
// ends, in the second that the popup waits.
TEST(Listening, RoundedButtonsClickOnThePressAndAgainOnTheCommand)
{
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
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
    ExpectWhole(clicks);
    Report("NO held, its press", pressed, clicks[0]);
    Report("NO held, its release", released, clicks[1]);

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    ClickAt(CentreOnScreen(PartsOf(popup).no));
    ASSERT_EQ(ExitPopupsWithin(run, 0), 0);
    clicks = listener.HeardWhen(3);
    ASSERT_EQ(clicks.size(), 3u);
    ExpectWhole(clicks[2]);

    popup = OpenExitPopup(run);
    ASSERT_TRUE(popup);
    PressMouseAt(CentreOnScreen(PartsOf(popup).yes));
    EXPECT_GE(listener.HeardToTheEndWithin(4), 4u);
    const double yes = NowMs();
    ReleaseMouse();
    EXPECT_EQ(ExitWithin(run, ExitLimitMs), ExitCode(0));
    const double ended = NowMs();
    clicks = listener.HeardWhen(5);
    ASSERT_EQ(clicks.size(), 5u);
    ExpectWhole(clicks);
    EXPECT_LT(clicks[4].driverMs, ended);
    Report("YES held, its release", yes, clicks[4]);
}

// Without a playable button.mp3 in the working folder every click is silent: a start, a press on
// SpeedList.
TEST(Listening, NothingIsHeardWithoutAPlayableSoundFile)
{
    for (SoundFile sound : {SoundMissing, SoundUnreadable}) {
        SCOPED_TRACE(SoundName(sound));
        RunningProgram run(VariantTapwell, SoundFolder(sound));
        ASSERT_TRUE(run.main);
        Listener listener;
        ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
        RecordingTarget target;
        FocusRecording(target);
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        ASSERT_EQ(PressUntilAnswered(run, VK_F4), L"Paused");
        ClickAt(CentreOnScreen(MainControlsOf(run).speed));
        TapKey(VK_ESCAPE);
        EXPECT_EQ(listener.HeardAfterSilence().size(), 0u);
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
// once its beginning arrived would cut it.
TEST(SoakListening, EveryStartIsHeardAndNothingGrows)
{
    ASSERT_EQ(TraceChannel(), "gdi");
    const std::wstring log = ArtifactPath("recorder-soak-listening.log");
    RunningProgram run(VariantTapwell, L"", log);
    ASSERT_TRUE(run.main);
    Listener listener;
    ASSERT_TRUE(listener.listening) << WhyNoSoundDevice();
    RecordingTarget target;
    SetTextAndSpeed(run, L"x", High);
    FocusRecording(target);
    UnixSide unix;
    unix.pid = ClaimUnixPid("tapwell.exe");
    ASSERT_NE(unix.pid, 0);
    const int starts = 40;
    int gdi = -1;
    size_t dropped = 0;
    for (int start = 1; start <= starts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_EQ(PressUntilAnswered(run, VK_F5), L"Running");
        const size_t due = start - dropped;
        if (listener.HeardToTheEndWithin(due) < due) {
            std::printf("  a busy machine: the click of start %d never reached the sink\n", start);
            ++dropped;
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
    EXPECT_EQ(MciStringsAfter(log, 0, ClickStrings(starts).size()), ClickStrings(starts));
    const size_t mayBeLost = starts / 20;
    EXPECT_LE(dropped, mayBeLost);
    // A click that a starved stream splits shows as one more piece, most of the clip missing from
    // it; the program's strings above hold it to one click a start.
    size_t pieces = 0;
    for (const HeardClick& click : clicks)
        pieces += click.correlation < 0.5;
    EXPECT_GE(clicks.size(), starts - dropped);
    EXPECT_LE(clicks.size(), starts - dropped + pieces);
    ExpectWhole(clicks, dropped < mayBeLost ? mayBeLost - dropped : 0);
    EXPECT_GT(gdi, 0);
    EXPECT_EQ(SettledGdiObjects(run), gdi);
    EXPECT_TRUE(ComesBackTo(unix)) << "threads " << ThreadCount(unix.pid) << " against " << unix.threads
                                   << ", descriptors " << OpenDescriptors(unix.pid) << " against "
                                   << unix.descriptors;
    ReleaseUnixPid(unix.pid);
}

}  // namespace
