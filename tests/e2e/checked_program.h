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

// A program started for one test with the recorder in it, in the folder that gives it the sound
// file or not, and ended with the test. Its log is an artefact named after the test and the
// count of the test's starts, "Sending.TextLongerThan1022UnitsIsCut-1.log". Its end holds the log to
// the rules every recorded run keeps: a log that can be read, of this driver's version; a watcher
// and a sender that ran; the click's strings, all from the click's own thread, each answered as the
// one device of the alias allows (ClickFaults); the watcher's passes as the design makes them,
// each start and pause as the run state calls for (WatcherDeparture). Each failure of these names
// the line that started the program.
struct RecordedProgram : RunningProgram {
    explicit RecordedProgram(Variant variant = VariantTapwell, SoundFile sound = SoundPresent,
                             const char* file = __builtin_FILE(), int line = __builtin_LINE());
    ~RecordedProgram();
    const std::wstring log;
    const SoundFile sound;
    WatchedWindows windows;  // read at the start, as the program may be gone at the end
    // Set by a test that ends the program before its workers can have polled or slept once: the
    // end then holds no watcher and no sender to be there.
    bool endsBeforeTheWorkers = false;

private:
    RecordedProgram(Variant variant, SoundFile sound, const std::wstring& logPath, const char* file, int line);
    const char* file;
    int line;
};

// The GDI objects the program made through its own calls and still holds, once no paint of its is
// under way: none while no popup is open, start-up's font and brush aside, which come before the
// recorder. Waits until there are none, and gives those it saw last, as the calls that made them.
std::vector<std::string> OwnGdiObjectsLeft(const RecordedProgram& run);

// A recorded program asking to exit: started, and its exit popup open with its buttons painted.
struct AskingProgram : RecordedProgram {
    explicit AskingProgram(Variant variant = VariantTapwell, SoundFile sound = SoundPresent,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE());
    HWND popup = nullptr;
};
// ASSERT_TRUE(Asking(run)) fails with why the program did not start, or that no popup came.
testing::AssertionResult Asking(const AskingProgram& run);
