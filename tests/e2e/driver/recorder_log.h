// The recorder's log as data, with nothing of Windows in it, so that the host tests the reading
// and the checks built on it. recorder.h says how the log is made and what its header holds;
// fixtures/recorder_calls.h names each call's fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A field's number: decimal, or hexadecimal after 0x.
uint64_t NumberIn(const std::string& field);
// A quoted string's text, in UTF-8: in the log, between double quotes, with the escapes \", \\,
// \xNN (a byte of a narrow string) and \uNNNN (a UTF-16 unit); "" for the word null.
std::string TextIn(const std::string& field);

struct LoggedFunction;

struct LoggedCall {
    int64_t ticks = 0;
    uint32_t thread = 0;
    std::string function;
    std::vector<std::string> fields;  // as written: see NumberIn and TextIn
    const LoggedFunction* kind = nullptr;

    // The field of that name in recorder_calls.h. A name the function has not is a fault of the
    // check that asks, which ends the program saying so.
    const std::string& Field(const char* name) const;
    uint64_t Number(const char* name) const { return NumberIn(Field(name)); }
    std::string Text(const char* name) const { return TextIn(Field(name)); }
    // The words of a last field "name...", none too.
    std::vector<std::string> Rest(const char* name) const;
};

struct ImportedFunction {
    std::string dll;
    std::string function;  // "#<ordinal>" for an import by ordinal
    bool recorded = false;
};

struct RecorderLog {
    bool ready = false;  // the whole header is there, and so every replacement
    int version = 0;
    uint32_t processId = 0;
    int bits = 0;
    uint32_t guiThread = 0;
    int64_t frequency = 0;
    std::string module;
    uint32_t shutdownLevel = 0, shutdownFlags = 0;
    std::vector<ImportedFunction> imports;
    std::vector<LoggedCall> calls;  // in the order written
};
// Reads a log's whole text; a last line with no newline yet is still being written, and is left
// out. False where the text holds no header, is of another version than RecorderLogVersion, or
// has a call that recorder_calls.h does not list or with other fields than it names: why then
// says which, and where.
bool ParseRecorderLog(const std::string& content, RecorderLog& log, std::string* why = nullptr);
