// What is typed, and the target window where it arrives. The target is a bare window that logs
// what it receives and draws nothing: Wine's EDIT takes 10 to 30 ms of the benchmark's own thread
// for each character, which would delay every arrival after it and hide the pace that is measured.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "driver/tapwell.h"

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

// Every WM_CHAR that reaches the target, with the moment it was handled: typed units, and '\r'
// for each Enter.
struct Arrival {
    double ms;
    wchar_t unit;
};
const std::vector<Arrival>& Arrivals();
void ClearArrivals();
std::wstring Arrived();            // the units in order
size_t UnitsSince(size_t arrival);  // Enters left out
size_t Enters();

// The target is titled "Target", which the peer looks for.
void CreateTarget();
void DestroyTarget();
void FocusTarget();

// Pumps until no unit has arrived for quietMs, or until `enough` units have arrived.
void WaitUntilQuiet(double quietMs, size_t enough, double timeoutMs);
