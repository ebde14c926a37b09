// Starting and ending the programs under test, which the session script keeps in one folder.
#pragma once

#include <windows.h>

#include <string>

// A setting that the session script passes in the environment (TAPWELL_DIR, TAPWELL_TRACE, ...).
std::wstring EnvironmentValue(const wchar_t* name);

// A file of the programs' folder, as a Windows path.
std::wstring BuildPath(const std::wstring& name);
// Starts a program of that folder in its subfolder workingDir (the folder itself when empty); a
// test that times out ends it. ForgetProgram closes the handles once it has ended.
bool StartBuildProgram(const std::wstring& name, const std::wstring& arguments, const std::wstring& workingDir,
                       PROCESS_INFORMATION& process);
void ForgetProgram(PROCESS_INFORMATION& process);

enum Variant { VariantTapwell, VariantMsg };

struct ProgramRun {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr;
};
// Starts the program, in its own folder unless told otherwise, and waits until its main window
// is on screen.
bool StartProgram(Variant variant, ProgramRun& run, const std::wstring& workingDir = L"");
// Ends the program if it still runs, and returns its exit code if it ended by itself.
DWORD StopProgram(ProgramRun& run);
bool WaitForExit(ProgramRun& run, DWORD timeoutMs, DWORD& exitCode);

// A program started for one test and ended with it, whatever way the test leaves.
struct RunningProgram : ProgramRun {
    explicit RunningProgram(Variant variant, const std::wstring& workingDir = L"")
    {
        StartProgram(variant, *this, workingDir);
    }
    ~RunningProgram() { StopProgram(*this); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};

// Leaves a screenshot in the artefacts folder and ends every program still running: what a test
// that ran past its limit leaves behind.
void EndProgramsAfterATimeout();
