// The program watched from inside: started with the recorder loaded into it (hooked-start.exe
// and recorder.dll, built beside the programs of each architecture), which logs the calls it
// makes through its imports; recorded_calls.h reads them in the design's terms.
//
// The log is text, one line each, written whole as it happens. First a header:
//   recorder <version> process <pid> bits <32|64> gui <thread> frequency <ticks a second>
//                                 the version is RecorderLogVersion of fixtures/recorder_calls.h
//   module <path of the main module>
//   shutdown <level> <flags>      GetProcessShutdownParameters as the recorder came in
//   import <dll> <function>       every entry of the main module's import table, in its order
//   hook <dll> <function>         right after its import line: that entry now goes to the recorder
//   ready
// then one line a call, from every thread, as fixtures/recorder_calls.h lists them: a call's
// function and its fields, written whole as it happens. Strings are cut after 1024 units; ticks are
// the program's QueryPerformanceCounter: the driver's clock for a 64-bit program, but under qemu a
// 32-bit program's runs apart, so ticks are compared within one log only.
// Only calls made through the main module's imports are seen, from the creation of the main
// window on; the import list says what else the program could call at all.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recorder_log.h"

// Starts the program exe of the programs' folder in workingDir through the hooked-start.exe
// beside it, and waits until the recorder is in place and logging to logPath (an earlier file of
// that name goes first): that is while the main window is being created. process is then the
// program's own, tracked like any program a test starts; hooked-start ends with it by itself.
// When it fails, why says where: the launcher's start, its exit code, or the recorder's wait.
bool StartRecordedProgram(const std::wstring& exe, const std::wstring& workingDir, const std::wstring& logPath,
                          PROCESS_INFORMATION& process, std::string& why);

// While one lives, the recorder in each program started holds every MCI string the program sends
// for good, as an MCI that never returns would: the program's environment names it
// (TAPWELL_RECORDER_MCI=hang).
struct HeldSound {
    HeldSound();
    ~HeldSound();
    HeldSound(const HeldSound&) = delete;
    HeldSound& operator=(const HeldSound&) = delete;
};

// False if the file cannot be read, or ParseRecorderLog finds it wanting, and then why says which.
bool ReadRecorderLog(const std::wstring& path, RecorderLog& log, std::string* why = nullptr);
