// Starting a program with the recorder in it, and reading the recorder's log.
#include "recorder.h"

#include <cstdlib>

#include "../fixtures/recorder_link.h"
#include "limits.h"
#include "programs.h"
#include "pump.h"

namespace {

// Reads the whole file as bytes. A read that fails part way ends the loop like the end of the file
// does, so the result is then what came before it and still true; false means only that the file
// could not be opened.
bool ReadWholeFile(const std::wstring& path, std::string& content)
{
    // The log is read while the recorder may still hold it open for writing, and without
    // FILE_SHARE_WRITE the open would fail against such a handle. FILE_SHARE_DELETE lets the file
    // be deleted or renamed during the read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    content.clear();
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        content.append(chunk, read);
    CloseHandle(file);
    return true;
}

}  // namespace

HeldSound::HeldSound()
{
    SetEnvironmentVariableW(RecorderMciVariable, L"hang");
}

HeldSound::~HeldSound()
{
    SetEnvironmentVariableW(RecorderMciVariable, nullptr);
}

bool StartRecordedProgram(const std::wstring& exe, const std::wstring& workingDir, const std::wstring& logPath,
                          PROCESS_INFORMATION& process, std::string& why)
{
    DeleteFileW(logPath.c_str());
    // The folder is named with "." rather than a trailing backslash, which would escape its quote.
    const std::wstring folder = BuildPath(workingDir.empty() ? L"." : workingDir);
    const std::wstring arguments = L"record \"" + logPath + L"\" \"" + BuildPath(exe) + L"\" \"" + folder + L"\"";
    PROCESS_INFORMATION launcher = {};
    if (!StartBuildProgram(L"hooked-start.exe", arguments, workingDir, launcher, &why))
        return false;
    RecorderLog log;
    std::string unread;
    // hooked-start ends early only when the program could not be started or recorded.
    const bool ready = PumpUntil(
        [&] {
            unread.clear();
            return (ReadRecorderLog(logPath, log, &unread) && log.ready) ||
                   WaitForSingleObject(launcher.hProcess, 0) == WAIT_OBJECT_0;
        },
        RecorderLimitMs) && log.ready;
    // hooked-start holds the program's handle until the program ends, so while it runs the id
    // names the program and no later process.
    HANDLE program = ready ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                         log.processId)
                           : nullptr;
    if (program && WaitForSingleObject(launcher.hProcess, 0) == WAIT_TIMEOUT) {
        process.hProcess = program;
        process.hThread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, log.guiThread);
        process.dwProcessId = log.processId;
        process.dwThreadId = log.guiThread;
        TrackProgram(process.hProcess);
        ForgetProgram(launcher);
        return true;
    }
    DWORD launcherExit = STILL_ACTIVE;
    GetExitCodeProcess(launcher.hProcess, &launcherExit);
    const std::string logSaid = unread.empty() ? "" : " (its log cannot be read: " + unread + ")";
    if (!ready && launcherExit == STILL_ACTIVE)
        why = "the recorder was not in place within " + std::to_string(RecorderLimitMs / 1000) + " s" + logSaid;
    else if (!ready)
        why = "the recorder never said it was in place" + logSaid;
    else if (!program)
        why = "the recorded program (process " + std::to_string(log.processId) + ") could not be opened: " +
              SystemError(GetLastError());
    else
        why = "the recorded program ended at once";
    if (launcherExit != STILL_ACTIVE)
        why += "; hooked-start ended with " + ExitCode(launcherExit) +
               " (3: no hook, 4: the program not started, 5: no recorder in it)";
    if (program)
        CloseHandle(program);
    TerminateProcess(launcher.hProcess, 1);
    ForgetProgram(launcher);
    return false;
}

bool ReadRecorderLog(const std::wstring& path, RecorderLog& log, std::string* why)
{
    log = RecorderLog();
    std::string content;
    if (!ReadWholeFile(path, content)) {
        if (why)
            *why = "it cannot be opened: " + SystemError(GetLastError());
        return false;
    }
    return ParseRecorderLog(content, log, why);
}
