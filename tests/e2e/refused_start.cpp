// refused-start PROGRAM: runs PROGRAM, from the current folder, while a system-wide hook refuses
// to create its main window, and ends with PROGRAM's exit code, or 259 if it was still running
// after 20 s and had to be ended. Built for each architecture, since a hook library is loaded
// only into processes of its own kind.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    HMODULE library = LoadLibraryW(L"refuse-main-window.dll");
    HOOKPROC refuse = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(library, "RefuseMainWindow")));
    HHOOK hook = refuse ? SetWindowsHookExW(WH_CBT, refuse, library, 0) : nullptr;
    if (!hook)
        return 3;

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    DWORD exitCode = 4;
    if (CreateProcessW(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, STILL_ACTIVE);
        WaitForSingleObject(process.hProcess, 5000);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    UnhookWindowsHookEx(hook);
    return static_cast<int>(exitCode);
}
