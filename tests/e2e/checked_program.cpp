// The programs as the suites start them.
#include "checked_program.h"

#include "driver/limits.h"
#include "driver/pump.h"
#include "driver/recorded_calls.h"
#include "driver/recorder.h"
#include "driver/sound.h"
#include "driver/text.h"

// Ties each recorded program to the running test: the log is named after the test, and when the
// object ends, what the log shows wrong becomes a failure of that test. A null main marks a failed
// start: the window and popup lookups and the closing checks are then skipped, and Started or
// Asking gives the reason.
testing::AssertionResult Started(const ProgramRun& run)
{
    if (run.main)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << (run.whyNotStarted.empty() ? "the program was not started"
                                                                      : run.whyNotStarted);
}

namespace {

// The test's name and how many programs it has started, a parameterised test's slashes made dashes.
std::string NextLogName()
{
    static std::string lastTest;
    static int starts = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/')
            c = '-';
    // A second start in the same test gets "-2", so it does not share the first one's log; a
    // different test name begins at 1 again.
    starts = name == lastTest ? starts + 1 : 1;
    lastTest = name;
    return name + "-" + std::to_string(starts) + ".log";
}

}  // namespace

RecordedProgram::RecordedProgram(Variant variant, SoundFile sound, const char* file, int line)
    : RecordedProgram(variant, sound, ArtifactPath(NextLogName()), file, line)
{
}

RecordedProgram::RecordedProgram(Variant variant, SoundFile sound, const std::wstring& logPath, const char* file,
                                 int line)
    : RunningProgram(variant, SoundFolder(sound), logPath), log(logPath), sound(sound), file(file), line(line)
{
    if (main)
        windows = WatchedWindowsOf(*this);
}

// The start's own failure says why there is nothing to hold.
RecordedProgram::~RecordedProgram()
{
    if (!main)
        return;
    RecorderLog recorded;
    std::string unread;
    const std::string where = " in " + Narrow(log) + ": ";
    if (!ReadRecorderLog(log, recorded, &unread)) {
        ADD_FAILURE_AT(file, line) << "the recorder's log" << where << unread;
        return;
    }
    const DWORD watcher = WatcherThread(recorded);
    if (!endsBeforeTheWorkers && !watcher)
        ADD_FAILURE_AT(file, line) << "no watcher" << where << "no thread polled F5 or F4";
    if (!endsBeforeTheWorkers && !SenderThread(recorded))
        ADD_FAILURE_AT(file, line) << "no sender" << where << "no thread slept 10 ms or sent input";
    for (const std::string& fault : ThreadFaults(recorded))
        ADD_FAILURE_AT(file, line) << "the program's threads" << where << fault;
    const bool openSucceeds = sound == SoundPresent && WhyNoSoundDevice().empty();
    for (const std::string& fault : ClickFaults(recorded, openSucceeds))
        ADD_FAILURE_AT(file, line) << "the program's click sound" << where << fault;
    // Where the GUI thread changed the run state too, the watcher cannot know it from its own calls.
    const std::vector<Call> gui = CallsOf(recorded, recorded.guiThread);
    const bool stateKnown = WordsStarting(gui, {"set text " + windows.status, "show " + windows.input}).empty();
    const std::string departure = WatcherDeparture(CallsOf(recorded, watcher), windows, stateKnown);
    if (!departure.empty())
        ADD_FAILURE_AT(file, line) << "the watcher's passes" << where << departure;
}

AskingProgram::AskingProgram(Variant variant, SoundFile sound, const char* file, int line)
    : RecordedProgram(variant, sound, file, line)
{
    if (main)
        popup = OpenExitPopup(*this);
}

testing::AssertionResult Asking(const AskingProgram& run)
{
    if (!run.main)
        return Started(run);
    if (!run.popup)
        return testing::AssertionFailure() << "the main window was closed, and no exit popup showed its buttons within "
                                           << AnswerLimitMs / 1000 << " s";
    return testing::AssertionSuccess();
}

std::vector<std::string> OwnGdiObjectsLeft(const RecordedProgram& run)
{
    std::vector<std::string> left;
    PumpUntil(
        [&] {
            // Read afresh at each poll; left keeps the latest result, which is what a wait that
            // runs out returns.
            RecorderLog log;
            ReadRecorderLog(run.log, log);
            return (left = OwnGdiObjects(log)).empty();
        },
        SettleLimitMs);
    return left;
}
