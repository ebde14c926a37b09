// A thread-safe platform for running the two workers as real threads: keys and the input text
// are set by the test thread, typed lines are collected, and waits are shortened a thousandfold.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct ThreadedPlatform {
    std::atomic<bool> f5Down{false};   // a press waiting for the watcher's next poll
    std::atomic<bool> f4Down{false};
    std::mutex inputMutex;
    std::u16string inputText;        // under inputMutex
    std::u16string currentLine;      // KeySender's thread only
    std::mutex linesMutex;
    std::vector<std::u16string> lines; // under linesMutex
    std::atomic<int> statusChanges{0};
};

extern ThreadedPlatform Threaded;
