// Both workers as real threads while the test flips between two texts with F4 and F5: every typed
// line must be a prefix of one whole text, never a mix, and ThreadSanitizer must see no race.
#include <gtest/gtest.h>

#include <thread>

#include "run_state.h"
#include "threaded_platform.h"
#include "workers.h"

static void WaitUntilRunningIs(bool value)
{
    while (RunState.running.load() != value)
        std::this_thread::yield();
}

static void PressUntil(std::atomic<bool>& key, bool running)
{
    key.store(true);
    WaitUntilRunningIs(running);
}

static size_t LineCount()
{
    std::lock_guard<std::mutex> guard(Threaded.linesMutex);
    return Threaded.lines.size();
}

TEST(EngineThreads, PublishAndSnapshotAreNeverTorn)
{
    const std::u16string texts[] = {std::u16string(300, u'A'), std::u16string(37, u'B')};
    std::thread watcher([] { while (HotkeyWatcherPass()) {} });
    std::thread sender([] { while (KeySenderPass()) {} });

    for (int round = 0; round < 60; ++round) {
        {
            std::lock_guard<std::mutex> guard(Threaded.inputMutex);
            Threaded.inputText = texts[round % 2];
        }
        PressUntil(Threaded.f5Down, true);
        const size_t before = LineCount();
        while (LineCount() < before + 2)
            std::this_thread::yield();
        PressUntil(Threaded.f4Down, false);
    }
    RunState.stopRequested.store(true);
    watcher.join();
    sender.join();

    int wholeLines[2] = {0, 0};
    for (const std::u16string& line : Threaded.lines) {
        if (line.empty())
            continue;
        const int which = line[0] == u'A' ? 0 : 1;
        ASSERT_EQ(line, texts[which].substr(0, line.size())) << "a torn line";
        wholeLines[which] += line == texts[which];
    }
    EXPECT_GT(wholeLines[0], 0);
    EXPECT_GT(wholeLines[1], 0);
    EXPECT_EQ(Threaded.statusChanges.load(), 120);
}
