// What is typed, and the target window where it arrives: the driver's typing target with no
// editor, a bare window that logs what it receives and draws nothing (Wine's EDIT takes 10 to 30
// ms of the benchmark's own thread for each character, which would delay every arrival after it
// and hide the pace that is measured), with each unit timed as it is handled.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "driver/tapwell.h"
#include "driver/targets.h"

struct SpeedSetting {
    Speed entry;  // in SpeedList
    const char* name;
    int intervalMs;
};
inline const SpeedSetting speeds[] = {{Low, "Low", 1000}, {Medium, "Medium", 200}, {High, "High", 50}};

// A hundred units with a few that a US keyboard map lacks, for the peer's sake.
inline const std::wstring texts[] = {
    L"x",
    L"tapwell 10",
    L"Gr\u00fc\u00dfe aus K\u00f6ln: the quick brown fox jumps over the lazy dog, 0123456789 times; "
    L"\u00e7a va? \u20ac50, all fine.",
};
std::string Units(const std::wstring& text);  // "1 unit", "100 units"

// The one target of the run, titled "Target", which the peer looks for; made at the first call.
TypingTarget& Target();
std::wstring Arrived();             // the units in order, '\r' for each Enter
size_t UnitsSince(size_t arrival);  // Enters left out
size_t Enters();
