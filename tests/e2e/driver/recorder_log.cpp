// Reading the recorder's log: its header, and each call by the fields recorder_calls.h names.
#include "recorder_log.h"

#include <cstdio>
#include <cstdlib>

#include "../fixtures/recorder_calls.h"

struct LoggedFunction {
    const char* name;
    const char* fieldList;  // as recorder_calls.h writes it
    std::vector<std::string> fields;
    bool more = false;  // the last field stands for any number of words
};

namespace {

#define LOGGED_FUNCTION(function, fields) {#function, fields, {}, false},
LoggedFunction LoggedFunctions[] = {RECORDED_LINES(LOGGED_FUNCTION, LOGGED_FUNCTION)};

const LoggedFunction* FunctionNamed(const std::string& name)
{
    static bool split = false;
    if (!split) {
        for (LoggedFunction& function : LoggedFunctions) {
            std::string list = function.fieldList;
            for (size_t start = 0, end; start < list.size(); start = end + 1) {
                end = list.find(' ', start);
                if (end == std::string::npos)
                    end = list.size();
                function.fields.push_back(list.substr(start, end - start));
            }
            const std::string& last = function.fields.back();
            if (last.size() > 3 && last.compare(last.size() - 3, 3, "...") == 0) {
                function.more = true;
                function.fields.back().resize(last.size() - 3);
            }
        }
        split = true;
    }
    for (const LoggedFunction& function : LoggedFunctions)
        if (name == function.name)
            return &function;
    return nullptr;
}

size_t FieldAt(const LoggedCall& call, const char* name)
{
    if (call.kind)
        for (size_t at = 0; at < call.kind->fields.size(); ++at)
            if (call.kind->fields[at] == name)
                return at;
    std::fprintf(stderr, "a check asks %s for a field \"%s\" that recorder_calls.h does not name\n",
                 call.function.c_str(), name);
    std::abort();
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

const std::string& LoggedCall::Field(const char* name) const
{
    return fields[FieldAt(*this, name)];
}

std::vector<std::string> LoggedCall::Rest(const char* name) const
{
    const size_t at = FieldAt(*this, name);
    return std::vector<std::string>(fields.begin() + static_cast<long>(at), fields.end());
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

bool ParseRecorderLog(const std::string& content, RecorderLog& log, std::string* why)
{
    log = RecorderLog();
    const auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    bool header = false;
    int lineNumber = 0;
    for (size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        ++lineNumber;
        const std::vector<std::string> words = WordsOf(content.substr(start, end - start));
        if (words.empty())
            continue;
        const std::string& first = words[0];
        if (first == "recorder" && words.size() >= 10) {
            header = true;
            log.version = static_cast<int>(NumberIn(words[1]));
            log.processId = static_cast<uint32_t>(NumberIn(words[3]));
            log.bits = static_cast<int>(NumberIn(words[5]));
            log.guiThread = static_cast<uint32_t>(NumberIn(words[7]));
            log.frequency = static_cast<int64_t>(NumberIn(words[9]));
            if (log.version != RecorderLogVersion)
                return fail("it is of version " + std::to_string(log.version) + ", where this driver reads version " +
                            std::to_string(RecorderLogVersion));
        } else if (first == "shutdown" && words.size() >= 3) {
            log.shutdownLevel = static_cast<uint32_t>(NumberIn(words[1]));
            log.shutdownFlags = static_cast<uint32_t>(NumberIn(words[2]));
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
            call.thread = static_cast<uint32_t>(NumberIn(words[1]));
            call.function = words[2];
            call.fields.assign(words.begin() + 3, words.end());
            call.kind = FunctionNamed(call.function);
            const std::string where = "line " + std::to_string(lineNumber) + ", " + call.function;
            if (!call.kind)
                return fail(where + ": a call that recorder_calls.h does not list");
            const size_t named = call.kind->fields.size() - (call.kind->more ? 1 : 0);
            if (call.kind->more ? call.fields.size() < named : call.fields.size() != named)
                return fail(where + ": " + std::to_string(call.fields.size()) + " fields where recorder_calls.h names " +
                            (call.kind->more ? "at least " : "") + std::to_string(named) + " (" +
                            call.kind->fieldList + ")");
            log.calls.push_back(call);
        }
    }
    if (!header)
        return fail("it holds no header line (\"recorder <version> process ...\")");
    return true;
}
