// The program watched from inside: started with the recorder loaded into it (hooked-start.exe
// and recorder.dll, built beside the programs of each architecture), which logs the calls it
// makes through its imports; recorded_calls.h reads them in the design's terms.
//
// The log is text, one line each, written whole as it happens. First a header:
//   recorder <version> process <pid> bits <32|64> gui <thread> frequency <ticks a second>
//                                 the version is RecorderLogVersion of fixtures/recorder_link.h
//   module <path of the main module>
//   shutdown <level> <flags>      GetProcessShutdownParameters as the recorder came in
//   import <dll> <function>       every entry of the main module's import table, in its order
//   hook <dll> <function>         right after its import line: that entry now goes to the recorder
//   ready
// then one line a call, from every thread, each logged once it returns except Sleep, DestroyWindow
// and exit (on entry):
//   <ticks> <thread> <function> <fields...>
// with <ticks> read from QueryPerformanceCounter on entry, and these fields:
//   Sleep <ms>
//   GetAsyncKeyState <key> <state>
//   SendInput <count> <cbSize> <result> <last error> <ticks at return> <record>...
//       a record is one word, type,wVk,wScan,dwFlags,time,dwExtraInfo (read as a KEYBDINPUT); at
//       most 32 are listed, and none when cbSize is not this architecture's sizeof(INPUT)
//   mciSendStringA|mciSendStringW <command> <return buffer> <return length> <callback> <result>
//       <ticks at return>
//   Held mciSendStringA|mciSendStringW <command>
//                                 no call: with TAPWELL_RECORDER_MCI=hang in the program's
//                                 environment, an MCI string on its way in, which the recorder
//                                 then holds for good, as an MCI that never returns would
//   SetEvent <event> <result>
//   timeBeginPeriod|timeEndPeriod <period> <result>
//   NtSetTimerResolution <resolution> <set> <status>
//   RegisterHotKey <window> <id> <modifiers> <key> <result>
//   SetWindowsHookExA|SetWindowsHookExW <hook> <procedure> <module> <thread> <result>
//   GetProcAddress <module's path, or handle> <name, or #ordinal> <result>
//   LoadLibraryA|LoadLibraryW <name> <result>
//   LoadLibraryExA|LoadLibraryExW <name> <file> <flags> <result>
//   EnableWindow <window> <enable> <result>
//   DestroyWindow <window>        logged on entry, as the destruction starts
//   SetForegroundWindow <window> <result>
//   TrackMouseEvent <flags> <window> <hover time> <result>, or null <result>
//   InvalidateRect <window> <rectangle> <erase> <result>
//   PostMessageW <window> <message> <wParam> <lParam> <result>
//   SendMessageW <window> <message> <wParam> <lParam> <result>
//   GetWindowTextW <window> <capacity> <result>
//   SetWindowTextW <window> <text> <result>
//   ShowWindow <window> <command> <result>
//   IsWindow <window> <result>
//   CreateSolidBrush <colour> <result>
//   CreatePen <style> <width> <colour> <result>
//   CreateFontIndirectW <height> <face> <result>, or null <result>
//   CreateCompatibleDC <dc> <result>
//   CreateRoundRectRgn <left> <top> <right> <bottom> <width> <height> <result>
//   LoadBitmapW <instance> <id or name> <result>
//   DeleteObject|DeleteDC <object> <result>
//   SetWindowRgn <window> <region> <redraw> <result>
//   SetProcessShutdownParameters <level> <flags> <result>
//   exit <code>                   the C runtime's exit(), logged on entry: WinMain's return value
//   Delivered <message> <window>  no call: a WM_MOUSELEAVE the GUI thread took from its queue, seen
//                                 by a WH_GETMESSAGE hook of the recorder's own on that thread
//   Handled <message> <window> <wParam> <lParam>
//                                 no call: a WM_NULL sent to a window of the GUI thread, as that
//                                 thread takes it, seen by a WH_CALLWNDPROC hook of the recorder's
// Numbers are decimal, or hexadecimal after 0x; strings are in double quotes with the escapes \",
// \\, \xNN (a byte) and \uNNNN (a UTF-16 unit), cut after 1024 units, or the word null. Ticks
// are the program's QueryPerformanceCounter: the driver's clock for a 64-bit program, but under
// qemu a 32-bit program's runs apart, so ticks are compared within one log only.
// Only calls made through the main module's imports are seen, from the creation of the main
// window on; the import list says what else the program could call at all.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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

struct LoggedCall {
    int64_t ticks = 0;
    DWORD thread = 0;
    std::string function;
    std::vector<std::string> fields;  // as written: see NumberIn and TextIn
};
uint64_t NumberIn(const std::string& field);
std::string TextIn(const std::string& field);  // a quoted string's text, in UTF-8

struct ImportedFunction {
    std::string dll;
    std::string function;  // "#<ordinal>" for an import by ordinal
    bool recorded = false;
};

struct RecorderLog {
    bool ready = false;  // the whole header is there, and so every replacement
    int version = 0;
    DWORD processId = 0;
    int bits = 0;
    DWORD guiThread = 0;
    int64_t frequency = 0;
    std::string module;
    DWORD shutdownLevel = 0, shutdownFlags = 0;
    std::vector<ImportedFunction> imports;
    std::vector<LoggedCall> calls;  // in the order written
};
// False if the file cannot be read, holds no header yet, or is of another version than this
// reader's, and then why says which; a line still being written is left out.
bool ReadRecorderLog(const std::wstring& path, RecorderLog& log, std::string* why = nullptr);
