// The program watched from inside: starts it with the recorder loaded into it (recorded-start.exe
// and recorder.dll, built beside the programs of each architecture) and reads what the recorder
// logged of the calls it makes.
//
// The log is text, one line each, written whole as it happens. First a header:
//   recorder 1 process <pid> bits <32|64> gui <thread> frequency <ticks a second>
//   module <path of the main module>
//   import <dll> <function>       every entry of the main module's import table, in its order
//   hook <dll> <function>         right after its import line: that entry now goes to the recorder
//   ready
// then one line a call, from every thread, each logged once it returns except Sleep (on entry):
//   <ticks> <thread> <function> <fields...>
// with <ticks> read from QueryPerformanceCounter on entry, and these fields:
//   Sleep <ms>
//   GetAsyncKeyState <key> <state>
//   SendInput <count> <cbSize> <result> <last error> <ticks at return> <record>...
//       a record is one word, type,wVk,wScan,dwFlags,time,dwExtraInfo (read as a KEYBDINPUT); at
//       most 32 are listed, and none when cbSize is not this architecture's sizeof(INPUT)
//   mciSendStringA|mciSendStringW <command> <return buffer> <return length> <callback> <result>
//       <ticks at return>
//   timeBeginPeriod|timeEndPeriod <period> <result>
//   NtSetTimerResolution <resolution> <set> <status>
//   RegisterHotKey <window> <id> <modifiers> <key> <result>
//   SetWindowsHookExA|SetWindowsHookExW <hook> <procedure> <module> <thread> <result>
//   GetProcAddress <module's path, or handle> <name, or #ordinal> <result>
//   LoadLibraryA|LoadLibraryW <name> <result>
//   LoadLibraryExA|LoadLibraryExW <name> <file> <flags> <result>
// Numbers are decimal, or hexadecimal after 0x; strings are in double quotes with the escapes \",
// \\, \xNN (a byte) and \uNNNN (a UTF-16 unit), cut after 1024 units, or the word null. Ticks
// come from one clock for every process of the machine, the driver's QueryPerformanceCounter too.
// Only calls made through the main module's imports are seen, from the creation of the main
// window on; the import list says what else the program could call at all.
#pragma once

#include <windows.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// A program started with the recorder. process is the program's own: hProcess, and hThread its
// GUI thread; launcher is recorded-start, which ends once the program has, with its exit code.
struct RecordedProgram {
    PROCESS_INFORMATION process = {};
    HANDLE launcher = nullptr;
    std::wstring log;
};

// Starts program (a full path) in workingDir (the program's own folder when empty) through
// launcher, the recorded-start.exe of the program's architecture, and waits until the recorder is
// in place and logging to logPath; an earlier file of that name goes first. That is while the
// main window is being created: its controls may not exist yet. This thread's messages are
// handled while it waits. On failure nothing is left running.
bool StartRecordedProgram(const std::wstring& launcher, const std::wstring& program, const std::wstring& workingDir,
                          const std::wstring& logPath, RecordedProgram& run, DWORD timeoutMs = 60000);
// Waits for the program to end by itself, handling this thread's messages.
bool WaitForRecordedExit(const RecordedProgram& run, DWORD timeoutMs, DWORD& exitCode);
// Ends the program if it still runs and closes every handle; returns the exit code if it had
// ended by itself, STILL_ACTIVE if it had to be ended.
DWORD EndRecordedProgram(RecordedProgram& run);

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
    DWORD processId = 0;
    int bits = 0;
    DWORD guiThread = 0;
    int64_t frequency = 0;
    std::string module;
    std::vector<ImportedFunction> imports;
    std::vector<LoggedCall> calls;  // in the order written
};
// False if the file cannot be read or holds no header yet; a line still being written is left out.
bool ReadRecorderLog(const std::wstring& path, RecorderLog& log);
double MillisecondsBetween(const RecorderLog& log, int64_t fromTicks, int64_t toTicks);

struct InputRecord {
    DWORD type = 0;
    WORD vk = 0;
    WORD scan = 0;
    DWORD flags = 0;
    DWORD time = 0;
    uint64_t extra = 0;
};
bool operator==(const InputRecord& a, const InputRecord& b);
bool operator!=(const InputRecord& a, const InputRecord& b);
std::ostream& operator<<(std::ostream& out, const InputRecord& record);

struct SendInputCall {
    int64_t ticks = 0, returnTicks = 0;
    DWORD thread = 0;
    UINT count = 0;
    int cbSize = 0;
    UINT result = 0;
    DWORD error = 0;
    std::vector<InputRecord> records;  // empty when the recorder could not read them
};
std::ostream& operator<<(std::ostream& out, const SendInputCall& call);

struct MciCall {
    int64_t ticks = 0, returnTicks = 0;
    DWORD thread = 0;
    bool wide = false;  // mciSendStringW
    std::string command;
    uint64_t returnBuffer = 0;
    UINT returnLength = 0;
    uint64_t callback = 0;
    DWORD result = 0;
};

struct SleepCall {
    int64_t ticks = 0;
    DWORD thread = 0;
    DWORD ms = 0;
};

struct KeyPoll {
    int64_t ticks = 0;
    DWORD thread = 0;
    int key = 0;
    uint16_t state = 0;
};

std::vector<SendInputCall> SendInputCalls(const RecorderLog& log);
std::vector<MciCall> MciCalls(const RecorderLog& log);
std::vector<SleepCall> SleepCalls(const RecorderLog& log);
std::vector<DWORD> SleepValues(const RecorderLog& log, DWORD thread);
std::vector<KeyPoll> KeyPolls(const RecorderLog& log);
std::vector<int> KeysPolled(const RecorderLog& log);  // each key once, ascending
// Timer resolution, hot keys, hooks, dynamic look-ups and loads: whatever was called of them.
std::vector<LoggedCall> ForbiddenCalls(const RecorderLog& log);
bool ImportsFunction(const RecorderLog& log, const std::string& function);

// GUI: the thread the recorder was loaded on, which created the main window; watcher: a thread
// that polls GetAsyncKeyState; sender: a thread that calls SendInput. The first that fits counts.
enum class ThreadRole { Gui, Watcher, Sender, Other };
ThreadRole RoleOf(const RecorderLog& log, DWORD thread);
std::vector<DWORD> ThreadsCalling(const RecorderLog& log, const std::string& function);  // by first call
DWORD ThreadOf(const RecorderLog& log, ThreadRole role);  // the first such thread, or 0

// The design's keystrokes: one SendInput call of two records for a UTF-16 unit or for Enter.
int InputSize(const RecorderLog& log);  // sizeof(INPUT) of the program's architecture
std::vector<InputRecord> UnitStroke(char16_t unit);
std::vector<InputRecord> EnterStroke();
struct Keystroke {
    bool enter = false;
    char16_t unit = 0;
};
// Reads every SendInput call as one of those keystrokes, with the program's cbSize. False at the
// first call that is none of them, with the strokes before it and the call described in problem.
bool ReadKeystrokes(const RecorderLog& log, std::vector<Keystroke>& strokes, std::string& problem);
// The units typed between Enters, one string a line; units after the last Enter are left out.
std::vector<std::u16string> TypedLines(const std::vector<Keystroke>& strokes);
