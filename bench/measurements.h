// The seven kinds of measurement, each in a file of its own, in the order main.cpp runs them. Each
// writes its rows of figures as it finishes.
#pragma once

#include <string>
#include <vector>

#include "subjects.h"

// start.cpp: runs of a fresh program and of the floors, each pressed once while the click
// sound's device is cold, and ended as a user would; `heard` is F5 to the click's first sample in
// the session's sink.
struct FreshRuns {
    std::vector<double> start, unit, running, exit, heard, withoutSoundUnit;
    std::vector<double> floorStart, floorUnit, floorRunning, floorExit, soundFloorUnit, soundFloorHeard;
    std::vector<double> clickingFloorUnit, clickingFloorRunning, clickingFloorHeard;
};
FreshRuns MeasureFreshRuns();
void StartRows(const FreshRuns& runs);

// reaction.cpp: F5 and F4 pressed again and again in one process, and the rows of both kinds of
// press, with the click sound's file and without it. The click's first sample in the sink is
// timed from F5 (heard) and from the first unit's arrival (unitToHeard).
struct Reactions {
    bool started = false;
    std::vector<double> unit, running, lastUnit, paused, heard, unitToHeard;
};
Reactions Press(Subject subject);
void FirstPressRows(const FreshRuns& runs);
void LaterPressRows(const Reactions& program, const Reactions& withoutSound, const Reactions& floor,
                    const Reactions& soundFloor, const Reactions& clickingFloor);

// held.cpp: how long a click holds the window's thread: the longest wait for an answer to a
// message sent during a press on SpeedList, beside a window with a drop-down list and nothing more.
void MeasureHeldThread();

// pace.cpp: Enter to Enter at each speed and length of text, beside the design.
void MeasurePace(const Program& tapwell);

// typing_cost.cpp: CPU and memory while typing, beside the typing floor.
void MeasureTypingCost(const Program& tapwell);

// clicks.cpp: Wine's cost for each click sound, the program's beside a bare program's.
void MeasureCostPerClick();

// idle.cpp: CPU and memory in Ready, beside the window and polling floors.
void MeasureIdle();

// peer.cpp: xdotool typing the same texts; xdotool is its Windows path, empty when it is absent.
void MeasurePeer(const std::wstring& xdotool);
