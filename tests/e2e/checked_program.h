// The programs as the suites start them: a start that fails says why in the failure itself, and a
// program started with the recorder in it is held, at its end, to the rules its own calls keep in
// every run, whatever the channel between the driver and the program lost.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/programs.h"
#include "driver/recorded_calls.h"
#include "driver/tapwell.h"

// ASSERT_TRUE(Started(run)) fails with what the start saw: the system's error, the exit code,
// the session.
testing::AssertionResult Started(const ProgramRun& run);

// A program started for one test with the recorder in it, logging to the artefact logName, in the
// folder that gives it the sound file or not, and ended with the test. Its end holds the log to
// the rules every recorded run keeps: the click's strings, all from the GUI thread, each answered
// as the one device of the alias allows (ClickFaults); the watcher's passes as the design makes
// them, each start and pause as the run state calls for (WatcherDeparture).
struct RecordedProgram : RunningProgram {
    RecordedProgram(Variant variant, const std::string& logName, SoundFile sound = SoundPresent);
    ~RecordedProgram();
    const std::wstring log;
    const SoundFile sound;
    WatchedWindows windows;  // read at the start, as the program may be gone at the end
};
