// Starting a program with the recorder, and reading the recorder's log.
#include "recorder.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace {

// Waits for handle while handling this thread's messages, so that the driver's windows go on
// receiving input; true once it is signalled.
bool WaitHandlingMessages(HANDLE handle, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &handle, FALSE, elapsed < timeoutMs ? timeoutMs - elapsed : 0, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

std::wstring Quoted(const std::wstring& argument)
{
    return L"\"" + argument + L"\"";
}

void EndLauncher(RecordedProgram& run)
{
    // recorded-start ends right after the program; one left behind would hold the hook.
    if (WaitForSingleObject(run.launcher, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(run.launcher, 1);
        WaitForSingleObject(run.launcher, 5000);
    }
    CloseHandle(run.launcher);
    run.launcher = nullptr;
}

bool ReadWholeFile(const std::wstring& path, std::string& content)
{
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

// Splits a line into words; a quoted string is one word, spaces and escaped quotes included.
std::vector<std::string> WordsOf(const std::string& line)
{
    std::vector<std::string> words;
    size_t index = 0;
    while (index < line.size()) {
        if (line[index] == ' ') {
            ++index;
            continue;
        }
        const size_t start = index;
        if (line[index] == '"') {
            for (++index; index < line.size() && line[index] != '"'; ++index) {
                if (line[index] == '\\')
                    ++index;
            }
            ++index;
        } else {
            while (index < line.size() && line[index] != ' ')
                ++index;
        }
        words.push_back(line.substr(start, index - start));
    }
    return words;
}

void AppendUtf8(std::string& text, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xc0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xe0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (codePoint & 0x3f));
    }
}

uint32_t HexDigits(const std::string& text, size_t at, size_t count)
{
    return static_cast<uint32_t>(std::strtoul(text.substr(at, count).c_str(), nullptr, 16));
}

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xdc00 && unit < 0xe000;
}

const char* const Forbidden[] = {
    "timeBeginPeriod", "timeEndPeriod", "NtSetTimerResolution", "RegisterHotKey", "SetWindowsHookExA",
    "SetWindowsHookExW", "GetProcAddress", "LoadLibraryA", "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW",
};

bool ThreadCalls(const RecorderLog& log, DWORD thread, const char* function)
{
    for (const LoggedCall& logged : log.calls) {
        if (logged.thread == thread && logged.function == function)
            return true;
    }
    return false;
}

std::vector<InputRecord> StrokeOf(WORD vk, WORD scan, DWORD flags)
{
    InputRecord press;
    press.type = INPUT_KEYBOARD;
    press.vk = vk;
    press.scan = scan;
    press.flags = flags;
    InputRecord release = press;
    release.flags = flags | KEYEVENTF_KEYUP;
    return {press, release};
}

}  // namespace

bool StartRecordedProgram(const std::wstring& launcher, const std::wstring& program, const std::wstring& workingDir,
                          const std::wstring& logPath, RecordedProgram& run, DWORD timeoutMs)
{
    run = RecordedProgram();
    DeleteFileW(logPath.c_str());
    const std::wstring folder = workingDir.empty() ? program.substr(0, program.find_last_of(L'\\')) : workingDir;
    std::wstring commandLine =
        Quoted(launcher) + L" " + Quoted(logPath) + L" " + Quoted(program) + L" " + Quoted(folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(launcher.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return false;
    CloseHandle(started.hThread);
    run.launcher = started.hProcess;
    run.log = logPath;

    RecorderLog log;
    const DWORD start = GetTickCount();
    while (!(ReadRecorderLog(logPath, log) && log.ready)) {
        // recorded-start ends early only when the program could not be started or recorded.
        if (GetTickCount() - start > timeoutMs || WaitHandlingMessages(run.launcher, 20)) {
            EndLauncher(run);
            return false;
        }
    }
    run.process.dwProcessId = log.processId;
    run.process.dwThreadId = log.guiThread;
    run.process.hProcess =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, log.processId);
    run.process.hThread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, log.guiThread);
    // recorded-start holds the program's handle until the program ends: while it runs, the id
    // opened above is the program's and no later process's.
    if (!run.process.hProcess || WaitForSingleObject(run.launcher, 0) != WAIT_TIMEOUT) {
        EndRecordedProgram(run);
        return false;
    }
    return true;
}

bool WaitForRecordedExit(const RecordedProgram& run, DWORD timeoutMs, DWORD& exitCode)
{
    if (!run.process.hProcess || !WaitHandlingMessages(run.process.hProcess, timeoutMs))
        return false;
    GetExitCodeProcess(run.process.hProcess, &exitCode);
    return true;
}

DWORD EndRecordedProgram(RecordedProgram& run)
{
    DWORD exitCode = STILL_ACTIVE;
    if (run.process.hProcess) {
        if (WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0) {
            GetExitCodeProcess(run.process.hProcess, &exitCode);
        } else {
            TerminateProcess(run.process.hProcess, 1);
            WaitForSingleObject(run.process.hProcess, 5000);
        }
        CloseHandle(run.process.hProcess);
    }
    if (run.process.hThread)
        CloseHandle(run.process.hThread);
    if (run.launcher)
        EndLauncher(run);
    run = RecordedProgram();
    return exitCode;
}

uint64_t NumberIn(const std::string& field)
{
    return std::strtoull(field.c_str(), nullptr, 0);
}

std::string TextIn(const std::string& field)
{
    std::string text;
    if (field.size() < 2 || field.front() != '"')
        return text;
    const size_t end = field.size() - 1;
    uint32_t pendingHigh = 0;
    for (size_t index = 1; index < end; ++index) {
        uint32_t unit = static_cast<unsigned char>(field[index]);
        bool wide = false;
        if (unit == '\\' && index + 1 < end) {
            const char escape = field[++index];
            if (escape == 'x') {
                unit = HexDigits(field, index + 1, 2);
                index += 2;
            } else if (escape == 'u') {
                unit = HexDigits(field, index + 1, 4);
                index += 4;
                wide = true;
            } else {
                unit = static_cast<unsigned char>(escape);
            }
        }
        if (pendingHigh && !(wide && IsLowSurrogate(unit))) {
            AppendUtf8(text, pendingHigh);
            pendingHigh = 0;
        }
        if (wide && IsHighSurrogate(unit)) {
            pendingHigh = unit;
        } else if (pendingHigh) {
            AppendUtf8(text, 0x10000 + ((pendingHigh - 0xd800) << 10) + (unit - 0xdc00));
            pendingHigh = 0;
        } else if (wide) {
            AppendUtf8(text, unit);
        } else {
            text += static_cast<char>(unit);  // a byte of a narrow string, as the program passed it
        }
    }
    if (pendingHigh)
        AppendUtf8(text, pendingHigh);
    return text;
}

bool ReadRecorderLog(const std::wstring& path, RecorderLog& log)
{
    log = RecorderLog();
    std::string content;
    if (!ReadWholeFile(path, content))
        return false;
    bool header = false;
    for (size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::vector<std::string> words = WordsOf(content.substr(start, end - start));
        if (words.empty())
            continue;
        const std::string& first = words[0];
        if (first == "recorder" && words.size() >= 10) {
            header = true;
            log.processId = static_cast<DWORD>(NumberIn(words[3]));
            log.bits = static_cast<int>(NumberIn(words[5]));
            log.guiThread = static_cast<DWORD>(NumberIn(words[7]));
            log.frequency = static_cast<int64_t>(NumberIn(words[9]));
        } else if (first == "module" && words.size() >= 2) {
            log.module = TextIn(words[1]);
        } else if (first == "import" && words.size() >= 3) {
            ImportedFunction import;
            import.dll = TextIn(words[1]);
            import.function = words[2][0] == '"' ? TextIn(words[2]) : words[2];
            log.imports.push_back(import);
        } else if (first == "hook" && !log.imports.empty()) {
            log.imports.back().recorded = true;
        } else if (first == "ready") {
            log.ready = true;
        } else if (first[0] >= '0' && first[0] <= '9' && words.size() >= 3) {
            LoggedCall call;
            call.ticks = static_cast<int64_t>(NumberIn(words[0]));
            call.thread = static_cast<DWORD>(NumberIn(words[1]));
            call.function = words[2];
            call.fields.assign(words.begin() + 3, words.end());
            log.calls.push_back(call);
        }
    }
    return header;
}

double MillisecondsBetween(const RecorderLog& log, int64_t fromTicks, int64_t toTicks)
{
    return log.frequency ? (toTicks - fromTicks) * 1000.0 / log.frequency : 0.0;
}

bool operator==(const InputRecord& a, const InputRecord& b)
{
    return a.type == b.type && a.vk == b.vk && a.scan == b.scan && a.flags == b.flags && a.time == b.time &&
           a.extra == b.extra;
}

bool operator!=(const InputRecord& a, const InputRecord& b)
{
    return !(a == b);
}

std::ostream& operator<<(std::ostream& out, const InputRecord& record)
{
    return out << std::hex << "{type " << record.type << ", vk 0x" << record.vk << ", scan 0x" << record.scan
               << ", flags 0x" << record.flags << ", time " << std::dec << record.time << ", extra 0x" << std::hex
               << record.extra << std::dec << "}";
}

std::ostream& operator<<(std::ostream& out, const SendInputCall& call)
{
    out << "SendInput(" << call.count << " records, cbSize " << call.cbSize << ") = " << call.result << " on thread "
        << call.thread << ":";
    for (const InputRecord& record : call.records)
        out << " " << record;
    return out;
}

std::vector<SendInputCall> SendInputCalls(const RecorderLog& log)
{
    std::vector<SendInputCall> calls;
    for (const LoggedCall& logged : log.calls) {
        if (logged.function != "SendInput" || logged.fields.size() < 5)
            continue;
        SendInputCall call;
        call.ticks = logged.ticks;
        call.thread = logged.thread;
        call.count = static_cast<UINT>(NumberIn(logged.fields[0]));
        call.cbSize = static_cast<int>(std::strtol(logged.fields[1].c_str(), nullptr, 10));
        call.result = static_cast<UINT>(NumberIn(logged.fields[2]));
        call.error = static_cast<DWORD>(NumberIn(logged.fields[3]));
        call.returnTicks = static_cast<int64_t>(NumberIn(logged.fields[4]));
        for (size_t index = 5; index < logged.fields.size(); ++index) {
            const std::string& word = logged.fields[index];
            uint64_t parts[6] = {};
            size_t at = 0;
            for (uint64_t& part : parts) {
                const size_t comma = word.find(',', at);
                part = NumberIn(word.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                at = comma == std::string::npos ? word.size() : comma + 1;
            }
            InputRecord record;
            record.type = static_cast<DWORD>(parts[0]);
            record.vk = static_cast<WORD>(parts[1]);
            record.scan = static_cast<WORD>(parts[2]);
            record.flags = static_cast<DWORD>(parts[3]);
            record.time = static_cast<DWORD>(parts[4]);
            record.extra = parts[5];
            call.records.push_back(record);
        }
        calls.push_back(call);
    }
    return calls;
}

std::vector<MciCall> MciCalls(const RecorderLog& log)
{
    std::vector<MciCall> calls;
    for (const LoggedCall& logged : log.calls) {
        const bool wide = logged.function == "mciSendStringW";
        if ((!wide && logged.function != "mciSendStringA") || logged.fields.size() < 6)
            continue;
        MciCall call;
        call.ticks = logged.ticks;
        call.thread = logged.thread;
        call.wide = wide;
        call.command = TextIn(logged.fields[0]);
        call.returnBuffer = NumberIn(logged.fields[1]);
        call.returnLength = static_cast<UINT>(NumberIn(logged.fields[2]));
        call.callback = NumberIn(logged.fields[3]);
        call.result = static_cast<DWORD>(NumberIn(logged.fields[4]));
        call.returnTicks = static_cast<int64_t>(NumberIn(logged.fields[5]));
        calls.push_back(call);
    }
    return calls;
}

std::vector<SleepCall> SleepCalls(const RecorderLog& log)
{
    std::vector<SleepCall> calls;
    for (const LoggedCall& logged : log.calls) {
        if (logged.function == "Sleep" && !logged.fields.empty())
            calls.push_back(SleepCall{logged.ticks, logged.thread, static_cast<DWORD>(NumberIn(logged.fields[0]))});
    }
    return calls;
}

std::vector<DWORD> SleepValues(const RecorderLog& log, DWORD thread)
{
    std::vector<DWORD> values;
    for (const SleepCall& call : SleepCalls(log)) {
        if (call.thread == thread)
            values.push_back(call.ms);
    }
    return values;
}

std::vector<KeyPoll> KeyPolls(const RecorderLog& log)
{
    std::vector<KeyPoll> polls;
    for (const LoggedCall& logged : log.calls) {
        if (logged.function == "GetAsyncKeyState" && logged.fields.size() >= 2)
            polls.push_back(KeyPoll{logged.ticks, logged.thread, static_cast<int>(NumberIn(logged.fields[0])),
                                    static_cast<uint16_t>(NumberIn(logged.fields[1]))});
    }
    return polls;
}

std::vector<int> KeysPolled(const RecorderLog& log)
{
    std::vector<int> keys;
    for (const KeyPoll& poll : KeyPolls(log)) {
        if (std::find(keys.begin(), keys.end(), poll.key) == keys.end())
            keys.push_back(poll.key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<LoggedCall> ForbiddenCalls(const RecorderLog& log)
{
    std::vector<LoggedCall> calls;
    for (const LoggedCall& logged : log.calls) {
        for (const char* function : Forbidden) {
            if (logged.function == function)
                calls.push_back(logged);
        }
    }
    return calls;
}

bool ImportsFunction(const RecorderLog& log, const std::string& function)
{
    for (const ImportedFunction& import : log.imports) {
        if (import.function == function)
            return true;
    }
    return false;
}

std::vector<DWORD> ThreadsCalling(const RecorderLog& log, const std::string& function)
{
    std::vector<DWORD> threads;
    for (const LoggedCall& logged : log.calls) {
        if (logged.function == function && std::find(threads.begin(), threads.end(), logged.thread) == threads.end())
            threads.push_back(logged.thread);
    }
    return threads;
}

ThreadRole RoleOf(const RecorderLog& log, DWORD thread)
{
    if (thread == log.guiThread)
        return ThreadRole::Gui;
    if (ThreadCalls(log, thread, "GetAsyncKeyState"))
        return ThreadRole::Watcher;
    if (ThreadCalls(log, thread, "SendInput"))
        return ThreadRole::Sender;
    return ThreadRole::Other;
}

DWORD ThreadOf(const RecorderLog& log, ThreadRole role)
{
    if (role == ThreadRole::Gui)
        return log.guiThread;
    std::vector<DWORD> threads;
    for (const LoggedCall& logged : log.calls) {
        if (std::find(threads.begin(), threads.end(), logged.thread) == threads.end())
            threads.push_back(logged.thread);
    }
    for (DWORD thread : threads) {
        if (RoleOf(log, thread) == role)
            return thread;
    }
    return 0;
}

int InputSize(const RecorderLog& log)
{
    return log.bits == 32 ? 28 : 40;
}

std::vector<InputRecord> UnitStroke(char16_t unit)
{
    return StrokeOf(0, unit, KEYEVENTF_UNICODE);
}

std::vector<InputRecord> EnterStroke()
{
    return StrokeOf(VK_RETURN, 0, 0);
}

bool ReadKeystrokes(const RecorderLog& log, std::vector<Keystroke>& strokes, std::string& problem)
{
    strokes.clear();
    problem.clear();
    const std::vector<SendInputCall> calls = SendInputCalls(log);
    for (size_t index = 0; index < calls.size(); ++index) {
        const SendInputCall& call = calls[index];
        Keystroke stroke;
        stroke.enter = call.records == EnterStroke();
        if (!stroke.enter && call.records.size() == 2)
            stroke.unit = static_cast<char16_t>(call.records[0].scan);
        const bool designed = call.count == 2 && call.cbSize == InputSize(log) &&
                              (stroke.enter || call.records == UnitStroke(stroke.unit));
        if (!designed) {
            std::ostringstream description;
            description << "SendInput call " << index << " is no keystroke: " << call;
            problem = description.str();
            return false;
        }
        strokes.push_back(stroke);
    }
    return true;
}

std::vector<std::u16string> TypedLines(const std::vector<Keystroke>& strokes)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    for (const Keystroke& stroke : strokes) {
        if (stroke.enter) {
            lines.push_back(line);
            line.clear();
        } else {
            line += stroke.unit;
        }
    }
    return lines;
}
