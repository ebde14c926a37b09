// The click sound's MCI command strings, read from Wine's MCI trace of the running program.
#include "bench.h"
#include "check.h"

namespace {

const std::vector<std::string> OneClick = {"stop mp3", "close mp3", "open \"button.mp3\" alias mp3", "play mp3"};

std::vector<std::string> Repeated(const std::vector<std::string>& group, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// The commands sent since `before`, once the trace has been quiet for a moment.
std::vector<std::string> CommandsAfter(size_t before)
{
    size_t seen = MciCommandsSoFar().size();
    for (int quiet = 0; quiet < 5; ++quiet) {
        PumpFor(100);
        const size_t now = MciCommandsSoFar().size();
        if (now != seen)
            quiet = 0;
        seen = now;
    }
    const std::vector<std::string> all = MciCommandsSoFar();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

E2E_TEST(ClickSound, PlaysOnSpeedListPressesAndStartsButNotAtStartUp)
{
    ASSERT_TRUE(TraceAvailable());
    size_t before = MciCommandsSoFar().size();
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    EXPECT_EQ(CommandsAfter(before), std::vector<std::string>());

    before = MciCommandsSoFar().size();
    ClickAt(CentreOnScreen(children[8]));
    EXPECT_EQ(CommandsAfter(before), OneClick);
    HoldKey(VK_ESCAPE, 50);

    // A held F5 starts once, and each start plays the click once.
    TypingTarget target = CreateTypingTarget();
    FocusTarget(target);
    before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 1200);
    EXPECT_EQ(CommandsAfter(before), OneClick);
    HoldKey(VK_F4, 300);
    before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 300);
    EXPECT_EQ(CommandsAfter(before), OneClick);
    HoldKey(VK_F4, 300);
    DestroyTarget(target);
}

// A start hides InputBox; when it had the focus, the focus falls back to MainWindow, which
// plays the click for the focus leaving InputBox after the start's own.
E2E_TEST(ClickSound, PlaysWhenTheFocusLeavesInputBox)
{
    ASSERT_TRUE(TraceAvailable());
    RunningProgram run(VariantTapwell);
    ASSERT_TRUE(run.main);
    const HWND input = ChildrenInOrder(run.main)[6];
    ClickAt(CentreOnScreen(input));
    const size_t before = MciCommandsSoFar().size();
    HoldKey(VK_F5, 300);
    EXPECT_EQ(CommandsAfter(before), Repeated(OneClick, 2));
    HoldKey(VK_F4, 300);
}

}  // namespace
