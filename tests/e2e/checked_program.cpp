// The programs as the suites start them.
#include "checked_program.h"

#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/sound.h"

testing::AssertionResult Started(const ProgramRun& run)
{
    if (run.main)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << (run.whyNotStarted.empty() ? "the program was not started"
                                                                      : run.whyNotStarted);
}

RecordedProgram::RecordedProgram(Variant variant, const std::string& logName, SoundFile sound)
    : RunningProgram(variant, SoundFolder(sound), ArtifactPath(logName)), log(ArtifactPath(logName)), sound(sound)
{
    if (main)
        windows = WatchedWindowsOf(*this);
}

RecordedProgram::~RecordedProgram()
{
    RecorderLog recorded;
    if (!main || !ReadRecorderLog(log, recorded))
        return;
    const std::string where = " in " + std::string(log.begin(), log.end()) + ": ";
    const bool openSucceeds = sound == SoundPresent && WhyNoSoundDevice().empty();
    for (const std::string& fault : ClickFaults(recorded, openSucceeds))
        ADD_FAILURE() << "the program's click sound" << where << fault;
    // Where the GUI thread changed the run state too, the watcher cannot know it from its own calls.
    const std::vector<Call> gui = CallsOf(recorded, recorded.guiThread);
    const bool stateKnown = WordsStarting(gui, {"set text " + windows.status, "show " + windows.input}).empty();
    const std::string departure = WatcherDeparture(CallsOf(recorded, WatcherThread(recorded)), windows, stateKnown);
    EXPECT_EQ(departure, "") << "the watcher's passes" << where;
}
