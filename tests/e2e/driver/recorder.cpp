// Starting a program with the recorder in it, and reading the recorder's log.
#include "recorder.h"

#include <cstdlib>

#include "../fixtures/recorder_link.h"
#include "limits.h"
#include "programs.h"
#include "pump.h"

namespace {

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

bool ReadRecorderLog(const std::wstring& path, RecorderLog& log, std::string* why)
{
    log = RecorderLog();
    std::string content;
    const auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!ReadWholeFile(path, content))
        return fail("it cannot be opened: " + SystemError(GetLastError()));
    bool header = false;
    for (size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::vector<std::string> words = WordsOf(content.substr(start, end - start));
        if (words.empty())
            continue;
        const std::string& first = words[0];
        if (first == "recorder" && words.size() >= 10) {
            header = true;
            log.version = static_cast<int>(NumberIn(words[1]));
            log.processId = static_cast<DWORD>(NumberIn(words[3]));
            log.bits = static_cast<int>(NumberIn(words[5]));
            log.guiThread = static_cast<DWORD>(NumberIn(words[7]));
            log.frequency = static_cast<int64_t>(NumberIn(words[9]));
        } else if (first == "shutdown" && words.size() >= 3) {
            log.shutdownLevel = static_cast<DWORD>(NumberIn(words[1]));
            log.shutdownFlags = static_cast<DWORD>(NumberIn(words[2]));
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
    if (!header)
        return fail("it holds no header line (\"recorder <version> process ...\")");
    if (log.version != RecorderLogVersion)
        return fail("it is of version " + std::to_string(log.version) + ", where this driver reads version " +
                    std::to_string(RecorderLogVersion));
    return true;
}
