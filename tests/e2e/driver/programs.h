// Starting and ending the programs under test, which the session script keeps in one folder.
#pragma once

#include <windows.h>

#include <string>

// A file of the programs' folder, as a Windows path.
std::wstring BuildPath(const std::wstring& name);
// A file of the folder where the tests leave what shows their work: screenshots, logs. ASCII names.
std::wstring ArtifactPath(const std::string& name);
// Starts a program of that folder in its subfolder workingDir (the folder itself when empty); a
// test that times out ends it. ForgetProgram closes the handles once it has ended. When it cannot
// be started, why says so, with the system's error.
bool StartBuildProgram(const std::wstring& name, const std::wstring& arguments, const std::wstring& workingDir,
                       PROCESS_INFORMATION& process, std::string* why = nullptr);
// A system error code as "error 2 (The system cannot find the file specified.)".
std::string SystemError(DWORD code);
void ForgetProgram(PROCESS_INFORMATION& process);
void TrackProgram(HANDLE process);  // one started otherwise, ended as those are after a timeout

// Starts a Unix program, its path on Wine's Z: drive: Wine runs one through CreateProcess, but
// gives no handle to wait on, so a caller waits for its effects instead.
bool StartUnixProgram(std::wstring commandLine);

enum Variant { VariantTapwell, VariantMsg };

struct ProgramRun {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr;
    std::string whyNotStarted;  // empty once started; else what failed, the system's error, the
                                // exit code and the session
};
// Starts the program, in its own folder unless told otherwise, and waits until its main window
// is on screen. With a recorder log named, the recorder is loaded into it and logs its calls
// there (recorder.h). On failure run.whyNotStarted says why.
bool StartProgram(Variant variant, ProgramRun& run, const std::wstring& workingDir = L"",
                  const std::wstring& recorderLog = L"");
// Ends the program if it still runs, as its own shutdown does where it can (a quit for its message
// loop), else by force; returns its exit code if it had ended by itself.
DWORD StopProgram(ProgramRun& run);
// Waits until the program has ended and says how: "exit code 0", or "still running".
std::string ExitWithin(const ProgramRun& run, DWORD timeoutMs);
// What a check expects of a program that ended by itself with that code.
std::string ExitCode(DWORD code);

// A program started for one test and ended with it, whatever way the test leaves.
struct RunningProgram : ProgramRun {
    explicit RunningProgram(Variant variant, const std::wstring& workingDir = L"",
                            const std::wstring& recorderLog = L"")
    {
        StartProgram(variant, *this, workingDir, recorderLog);
    }
    ~RunningProgram() { StopProgram(*this); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};

// Leaves a screenshot in the artefacts folder and ends every program still running: what a test
// that ran past its limit leaves behind.
void EndProgramsAfterATimeout();
