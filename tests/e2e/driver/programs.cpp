// Starting and ending the programs under test, and the session's settings.
#include "programs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "limits.h"
#include "pump.h"
#include "recorder.h"
#include "remote_windows.h"
#include "screen.h"
#include "session.h"
#include "tapwell.h"
#include "text.h"

std::wstring SessionValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2] = L"";
    GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return value;
}

// The programs started and not yet stopped, so that a test that times out can end them.
static std::vector<HANDLE> runningPrograms;

void EndProgramsAfterATimeout()
{
    SaveArtifact(CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}),
                 "timed-out-test");
    for (HANDLE process : runningPrograms)
        TerminateProcess(process, 1);
}

// The folder of the programs, as a Windows path.
static std::wstring BuildDir()
{
    return SessionValue(ProgramsFolderVariable);
}

static HWND MainWindowOf(DWORD processId)
{
    const std::vector<HWND> windows = VisibleWindowsOf(processId, L"TapwellGUI");
    return windows.empty() ? nullptr : windows.front();
}

std::wstring BuildPath(const std::wstring& name)
{
    return BuildDir() + L"\\" + name;
}

std::wstring ArtifactPath(const std::string& name)
{
    std::wstring folder = SessionValue(ArtifactsFolderVariable);
    if (folder.empty())
        folder = BuildPath(L"artifacts");
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + Widen(name);
}

std::string SystemError(DWORD code)
{
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return "error " + std::to_string(code) + (message.empty() ? "" : " (" + message + ")");
}

bool StartBuildProgram(const std::wstring& name, const std::wstring& arguments, const std::wstring& workingDir,
                       PROCESS_INFORMATION& process, std::string* why)
{
    const std::wstring path = BuildPath(name);
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    const std::wstring folder = BuildPath(workingDir);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // Wine has refused a start at once with an internal error on a loaded machine, before any of
    // the program ran: such a start is made again, twice at most, and says so.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                           &startup, &process)) {
            TrackProgram(process.hProcess);
            return true;
        }
        const DWORD error = GetLastError();
        const std::string failed =
            "CreateProcessW of " + Narrow(path) + " in " + Narrow(folder) + " failed with " + SystemError(error);
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            if (why)
                *why = failed;
            return false;
        }
        std::printf("  Wine: %s; started again\n", failed.c_str());
        PumpFor(StartAgainMs);
    }
}

bool StartUnixProgram(std::wstring commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Wine starts a Unix program with no process handle, and leaves whatever it had in hThread:
    // closing that closed one of the driver's own handles, a recorded program's at times.
    if (process.hProcess) {
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    return true;
}

void TrackProgram(HANDLE process)
{
    runningPrograms.push_back(process);
}

void ForgetProgram(PROCESS_INFORMATION& process)
{
    runningPrograms.erase(std::remove(runningPrograms.begin(), runningPrograms.end(), process.hProcess),
                          runningPrograms.end());
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    process = PROCESS_INFORMATION();
}

// Where a start failed: the display and the prefix of the session.
static std::string SessionSaid()
{
    return "; display " + Narrow(SessionValue(L"DISPLAY")) + ", prefix " + Narrow(SessionValue(L"WINEPREFIX"));
}

// Every main window of the session, whoever made it: what a start that saw none of its own finds.
static std::string MainWindowsSaid()
{
    std::string said;
    for (HWND window : WindowsOfClass(L"TapwellGUI")) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        said += (said.empty() ? "" : ", ") + std::string("process ") + std::to_string(processId) +
                (IsWindowVisible(window) ? " shown" : " hidden");
    }
    return "main windows in the session: " + (said.empty() ? std::string("none") : said);
}

static bool StartFailed(ProgramRun& run, const std::string& why)
{
    run.whyNotStarted = why + SessionSaid();
    run.main = nullptr;
    std::printf("%s\n", run.whyNotStarted.c_str());
    return false;
}

bool StartProgram(Variant variant, ProgramRun& run, const std::wstring& workingDir, const std::wstring& recorderLog)
{
    const wchar_t* exe = variant == VariantMsg ? L"tapwell-msg.exe" : L"tapwell.exe";
    std::string why;
    const bool started = recorderLog.empty() ? StartBuildProgram(exe, L"", workingDir, run.process, &why)
                                             : StartRecordedProgram(exe, workingDir, recorderLog, run.process, why);
    if (!started)
        return StartFailed(run, Narrow(exe) + " could not be started: " + why);
    WaitForInputIdle(run.process.hProcess, StartLimitMs);
    if (!PumpUntil([&run] { return (run.main = MainWindowOf(run.process.dwProcessId)) != nullptr; }, StartLimitMs))
        return StartFailed(run, Narrow(exe) + " (process " + std::to_string(run.process.dwProcessId) +
                                    ") showed no main window within " + std::to_string(StartLimitMs / 1000) + " s (" +
                                    ExitWithin(run, 0) + "; " + MainWindowsSaid() + ")");
    // The window shows as it is made, and its controls are made after it: a slow program may not
    // have them all yet.
    size_t parts = 0;
    if (PumpUntil([&] { return (parts = ChildrenInOrder(run.main).size()) >= MainPartCount; }, StartLimitMs))
        return true;
    return StartFailed(run, Narrow(exe) + " showed a main window with " + std::to_string(parts) + " of its " +
                                std::to_string(static_cast<int>(MainPartCount)) + " controls");
}

std::string ExitCode(DWORD code)
{
    char text[48];
    std::snprintf(text, sizeof text, code < 0x10000 ? "exit code %lu" : "exit code 0x%08lx",
                  static_cast<unsigned long>(code));
    return text;
}

std::string ExitWithin(const ProgramRun& run, DWORD timeoutMs)
{
    if (!run.process.hProcess)
        return "not started";
    if (!PumpUntil([&run] { return WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs))
        return "still running";
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(run.process.hProcess, &code);
    return ExitCode(code);
}

static bool Ended(const ProgramRun& run)
{
    return WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0;
}

DWORD StopProgram(ProgramRun& run)
{
    DWORD exitCode = STILL_ACTIVE;
    if (!run.process.hProcess)
        return exitCode;
    if (Ended(run)) {
        GetExitCodeProcess(run.process.hProcess, &exitCode);
        ForgetProgram(run.process);
        run = ProgramRun();
        return exitCode;
    }
    // A program whose message loop ends lets its sound device go before its process ends; one
    // torn down with the device open leaves an emulated 32-bit Wine's sound threads to fault.
    // An exit popup still asking is answered first, as its loop would take the quit for its own.
    if (run.main) {
        if (const HWND popup = FindExitPopup(run)) {
            PostMessageW(popup, WM_CLOSE, 0, 0);
            PumpUntil([&run] { return !FindExitPopup(run); }, QuitLimitMs);
        }
        if (!FindExitPopup(run) && PostThreadMessageW(run.process.dwThreadId, WM_QUIT, 0, 0))
            PumpUntil([&run] { return Ended(run); }, QuitLimitMs);
    }
    if (!Ended(run)) {
        // Said where it was asked to quit: a program that hung in Wine's sound code faults as it
        // is torn down.
        if (run.main)
            std::printf("process %lu did not end on its quit within %lu s: terminated\n",
                        static_cast<unsigned long>(run.process.dwProcessId),
                        static_cast<unsigned long>(QuitLimitMs / 1000));
        TerminateProcess(run.process.hProcess, 1);
        WaitForSingleObject(run.process.hProcess, AnswerLimitMs);
    }
    ForgetProgram(run.process);
    run = ProgramRun();
    return exitCode;
}
