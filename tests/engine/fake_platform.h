// A scripted platform for the engine: it records every call in order, runs a virtual clock
// that only the waits move, and plays keys and events at the virtual times a test gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FakeEvent {
    int32_t at;
    std::function<void()> action;
};

struct FakeKeyHold {
    int32_t key;  // a HotKey
    int32_t from; // down from this virtual time...
    int32_t until; // ...up again at this one
};

struct FakePlatform {
    int32_t now = 0;
    std::vector<std::string> calls;
    std::u16string inputText;
    int32_t selectedSpeed = 1;
    std::vector<FakeKeyHold> holds;
    std::vector<FakeEvent> events;
    std::function<void(const std::string&)> observer; // sees each call as it is recorded
};

extern FakePlatform Fake;

// Puts the fake and RunState back to their state at program start.
void ResetFakeAndRunState();
std::u16string RunStateText();
