// The workers pass by pass against the recording fake: exact calls, exact waits.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "platform.h"
#include "run_state.h"
#include "workers.h"

using Calls = std::vector<std::string>;

// Drives the watcher and sender one pass at a time on the test's own thread, with no real waiting.
// A test scripts text, speed, key holds and timed events on the fake, calls a pass, then compares
// the recorded calls and RunState with exact expectations. Virtual time moves only inside the
// waits, so a hold or event time picks the very step at which it is noticed. The fake and RunState
// are globals, so they are reset before each test, and again inside loops that run several cases.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { ResetFakeAndRunState(); }

    // The key is down from the first time up to, but not at, the second.
    static void Hold(HotKey key, int32_t from, int32_t until) { Fake.holds.push_back({key, from, until}); }

    static void StartRunning(const std::u16string& text, int32_t interval)
    {
        PublishText(text.c_str());
        RunState.intervalMs.store(interval);
        RunState.running.store(true);
        // Drops what the set-up itself recorded, so the list begins with the sender's first call.
        Fake.calls.clear();
    }

    static int CountCalls(const std::string& call)
    {
        int count = 0;
        for (const std::string& recorded : Fake.calls)
            count += recorded == call;
        return count;
    }

    static void RunWatcherUntil(int32_t time)
    {
        // Ends because each pass waits and so moves the clock. The last pass may overshoot the
        // given time: one begun at 300 with F5 down ends at 550.
        while (Fake.now < time)
            ASSERT_TRUE(HotkeyWatcherPass());
    }
};

TEST_F(Engine, WatcherPassWithNoKeyDownWaitsFiftyMs)
{
    EXPECT_TRUE(HotkeyWatcherPass());
    // F4 is asked about only after F5 is found up.
    EXPECT_EQ(Fake.calls, (Calls{"F5 up", "F4 up", "sleep 50"}));
    EXPECT_FALSE(RunState.running.load());
}

TEST_F(Engine, F5StartsSendingInOrderAndWaitsTwoHundredThenFifty)
{
    Fake.inputText = u"hello";
    Fake.selectedSpeed = 2;
    Hold(HotKeyStart, 0, 10);
    EXPECT_TRUE(HotkeyWatcherPass());
    // The closing "sleep 50" is the watcher's own poll wait, not the chosen interval, which
    // happens to be 50 here too.
    EXPECT_EQ(Fake.calls, (Calls{"F5 down", "read text", "lock", "unlock", "read speed", "ask click",
                                 "hide InputBox", "hide SpeedList", "status Running", "sleep 200",
                                 "sleep 50"}));
    EXPECT_TRUE(RunState.running.load());
    EXPECT_EQ(RunState.intervalMs.load(), 50);
    EXPECT_EQ(RunStateText(), u"hello");
}

// The controls go before running turns true: with Tapwell itself in front, the first unit must
// find neither of them with the focus. The status text comes after, so its repaint is green.
TEST_F(Engine, StartPublishesTextThenIntervalHidesTheControlsThenRunsThenShowsRunning)
{
    Fake.inputText = u"x";
    Fake.selectedSpeed = 0;
    Hold(HotKeyStart, 0, 10);
    Calls seen;
    Fake.observer = [&seen](const std::string& call) {
        const std::string state = call + " text=" + (RunStateText() == u"x" ? "new" : "old") +
                                  " interval=" + std::to_string(RunState.intervalMs.load()) +
                                  " running=" + std::to_string(RunState.running.load());
        seen.push_back(state);
    };
    HotkeyWatcherPass();
    EXPECT_EQ(seen[4], "read speed text=new interval=200 running=0");
    EXPECT_EQ(seen[5], "ask click text=new interval=1000 running=0");
    EXPECT_EQ(seen[6], "hide InputBox text=new interval=1000 running=0");
    EXPECT_EQ(seen[7], "hide SpeedList text=new interval=1000 running=0");
    EXPECT_EQ(seen[8], "status Running text=new interval=1000 running=1");
}

TEST_F(Engine, F5WhileRunningCapturesNothing)
{
    StartRunning(u"old", 200);
    Fake.inputText = u"new";
    Fake.selectedSpeed = 0;
    Hold(HotKeyStart, 0, 10);
    HotkeyWatcherPass();
    // A repeated F5 reads nothing and asks for no click, yet still costs the 200 ms wait.
    EXPECT_EQ(Fake.calls, (Calls{"F5 down", "sleep 200", "sleep 50"}));
    EXPECT_EQ(RunStateText(), u"old");
    EXPECT_EQ(RunState.intervalMs.load(), 200);
}

TEST_F(Engine, F4PausesFromEveryStateAndWaitsTwoHundredThenFifty)
{
    // Pausing does the same work when already paused, so both starting states expect the same
    // calls.
    for (bool running : {false, true}) {
        ResetFakeAndRunState();
        RunState.running.store(running);
        Hold(HotKeyPause, 0, 10);
        HotkeyWatcherPass();
        EXPECT_EQ(Fake.calls, (Calls{"F5 up", "F4 down", "show InputBox", "show SpeedList",
                                     "status Paused", "sleep 200", "sleep 50"}));
        EXPECT_FALSE(RunState.running.load());
    }
}

TEST_F(Engine, F4IsNotExaminedWhileF5IsDown)
{
    Hold(HotKeyStart, 0, 10);
    Hold(HotKeyPause, 0, 10);
    HotkeyWatcherPass();
    EXPECT_EQ(CountCalls("F4 up") + CountCalls("F4 down"), 0);
    EXPECT_TRUE(RunState.running.load());
}

TEST_F(Engine, HeldF5StartsOnceAndHeldF4PausesEveryQuarterSecond)
{
    Hold(HotKeyStart, 0, 1000);
    RunWatcherUntil(1000);
    // The later passes find running already set and skip the capture.
    EXPECT_EQ(CountCalls("read text"), 1);
    EXPECT_EQ(CountCalls("sleep 200"), 4);  // passes at 0, 250, 500 and 750 ms

    ResetFakeAndRunState();
    Hold(HotKeyPause, 0, 1000);
    RunWatcherUntil(1000);
    // Pausing has no such guard, so each of the four passes sets the status again.
    EXPECT_EQ(CountCalls("status Paused"), 4);
}

TEST_F(Engine, ShortPressBetweenTwoPollsGoesUnseen)
{
    // The polls fall at 0, 50, 100 ms and so on, so a hold from 10 to 40 lies wholly between two
    // of them.
    Hold(HotKeyStart, 10, 40);
    RunWatcherUntil(200);
    EXPECT_EQ(CountCalls("F5 down"), 0);
    EXPECT_FALSE(RunState.running.load());
}

TEST_F(Engine, NewSpeedTakesEffectOnlyAtTheNextStart)
{
    Fake.selectedSpeed = 2;
    Hold(HotKeyStart, 0, 10);
    // Fires inside the 200 ms wait of the first start, when interval 50 is already in force. The
    // F5 at 300 finds the program running and leaves the interval alone.
    Fake.events.push_back({100, [] { Fake.selectedSpeed = 0; }});
    Hold(HotKeyStart, 300, 310);
    RunWatcherUntil(500);
    EXPECT_EQ(RunState.intervalMs.load(), 50);

    // The clock stands at 550 here, so the next pass sees F4 and pauses, and the one at 800 sees
    // F5 and starts with index 0, hence 1000.
    Hold(HotKeyPause, 500, 600);
    Hold(HotKeyStart, 800, 900);
    RunWatcherUntil(1100);
    EXPECT_EQ(RunState.intervalMs.load(), 1000);
}

TEST_F(Engine, SpeedTableMapsEveryIndex)
{
    const struct {
        int32_t index;
        int32_t interval;
    } cases[] = {{0, 1000}, {1, 200}, {2, 50}, {-1, 200}, {3, 200}, {-7, 200}, {1000, 200}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntervalForSpeed(c.index), c.interval) << "index " << c.index;
        ResetFakeAndRunState();
        Fake.selectedSpeed = c.index;
        ReadSpeed();
        EXPECT_EQ(RunState.intervalMs.load(), c.interval) << "index " << c.index;
        EXPECT_EQ(Fake.calls, (Calls{"read speed", "ask click"}));
    }
}

TEST_F(Engine, CaptureCutsTheTextAtTenTwentyTwoUnits)
{
    // For the last case, 1021 units and a surrogate pair make 1023, so one unit is cut and the
    // text ends in the high half.
    const struct {
        std::u16string input;
        std::u16string captured;
    } cases[] = {
        {u"", u""},
        {std::u16string(1022, u'a'), std::u16string(1022, u'a')},
        {std::u16string(1023, u'b'), std::u16string(1022, u'b')},
        {std::u16string(1500, u'c'), std::u16string(1022, u'c')},
        // A cut inside a pair keeps its high surrogate alone.
        {std::u16string(1021, u'd') + u"\U0001F600", std::u16string(1021, u'd') + u"\xD83D"},
    };
    for (const auto& c : cases) {
        ResetFakeAndRunState();
        RunState.text[1023] = 0;
        Fake.inputText = c.input;
        CaptureText();
        EXPECT_EQ(RunStateText(), c.captured) << "input of " << c.input.size() << " units";
        // RunStateText stops at the first NUL, so it can't show a stray write here; hence the
        // separate check.
        EXPECT_EQ(RunState.text[1023], 0);
        EXPECT_EQ(Fake.calls, (Calls{"read text", "lock", "unlock"}));
    }
}

TEST_F(Engine, SenderPassWhileNotRunningOnlyPolls)
{
    EXPECT_TRUE(KeySenderPass());
    // No lock is taken, so an idle sender never touches the text.
    EXPECT_EQ(Fake.calls, (Calls{"sleep 10"}));
}

TEST_F(Engine, SenderCycleTypesEachUnitThenEnterThenWaits)
{
    // Each unit is followed by 8 ms, the text by Enter and the interval, and the pass by the 10 ms
    // poll. An empty text still gets its Enter and its wait.
    const struct {
        std::u16string text;
        int32_t interval;
        Calls calls;
    } cases[] = {
        {u"", 200, {"lock", "unlock", "enter", "sleep 200", "sleep 10"}},
        {u"A", 1000, {"lock", "unlock", "unit 0041", "sleep 8", "enter", "sleep 1000", "sleep 10"}},
        {u"h\u00E9", 50,
         {"lock", "unlock", "unit 0068", "sleep 8", "unit 00E9", "sleep 8", "enter", "sleep 50", "sleep 10"}},
        // Outside the BMP: two units, high surrogate first, no special treatment.
        {u"\U0001F600", 200,
         {"lock", "unlock", "unit D83D", "sleep 8", "unit DE00", "sleep 8", "enter", "sleep 200", "sleep 10"}},
        {u"\t", 50, {"lock", "unlock", "unit 0009", "sleep 8", "enter", "sleep 50", "sleep 10"}},
    };
    for (const auto& c : cases) {
        ResetFakeAndRunState();
        StartRunning(c.text, c.interval);
        EXPECT_TRUE(KeySenderPass());
        EXPECT_EQ(Fake.calls, c.calls) << "text of " << c.text.size() << " units";
    }
}

TEST_F(Engine, SenderTypesAllOfAFullText)
{
    StartRunning(std::u16string(1022, u'z'), 50);
    KeySenderPass();
    EXPECT_EQ(CountCalls("unit 007A"), 1022);
    EXPECT_EQ(CountCalls("enter"), 1);
}

TEST_F(Engine, PauseMidTextStopsBeforeTheNextUnitAndStillPressesEnter)
{
    StartRunning(u"abcd", 200);
    // The units go out at 0 and 8 ms, so 12 falls in the wait after the second. The check before
    // the third unit then sees the pause, but Enter and the full interval still follow.
    Fake.events.push_back({12, [] { RunState.running.store(false); }});
    KeySenderPass();
    EXPECT_EQ(Fake.calls, (Calls{"lock", "unlock", "unit 0061", "sleep 8", "unit 0062", "sleep 8",
                                 "enter", "sleep 200", "sleep 10"}));
    Fake.calls.clear();
    KeySenderPass();
    EXPECT_EQ(Fake.calls, (Calls{"sleep 10"}));
}

TEST_F(Engine, CycleTypesItsSnapshotEvenWhenANewTextIsPublishedMeanwhile)
{
    StartRunning(u"old", 50);
    // Fires in the wait after the first unit, once the cycle has copied its text. "old" has no n
    // and "new" has no o, so each letter tells which text was typed.
    Fake.events.push_back({4, [] { PublishText(u"new"); }});
    KeySenderPass();
    EXPECT_EQ(CountCalls("unit 006F"), 1);  // the o of old
    Fake.calls.clear();
    KeySenderPass();
    EXPECT_EQ(CountCalls("unit 006E"), 1);  // the n of new
}

TEST_F(Engine, StopRequestedEndsEachWorkerAtTheTopOfItsPass)
{
    // Running is set and F5 held to show that the stop request wins over both: no key is asked
    // about and no wait is made.
    RunState.stopRequested.store(true);
    RunState.running.store(true);
    Hold(HotKeyStart, 0, 10);
    EXPECT_FALSE(HotkeyWatcherPass());
    EXPECT_FALSE(KeySenderPass());
    EXPECT_TRUE(Fake.calls.empty());
}

TEST_F(Engine, StopRequestedDuringACycleLetsTheCycleFinish)
{
    StartRunning(u"ab", 200);
    // The request comes in the wait after "a", yet "b" and Enter are still typed and the pass
    // returns true; only the next pass returns false.
    Fake.events.push_back({4, [] { RunState.stopRequested.store(true); }});
    EXPECT_TRUE(KeySenderPass());
    EXPECT_EQ(CountCalls("enter"), 1);
    EXPECT_EQ(CountCalls("unit 0062"), 1);
    EXPECT_FALSE(KeySenderPass());
}
