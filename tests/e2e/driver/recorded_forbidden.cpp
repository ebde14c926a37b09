// The calls the design never makes, and the keys it polls.
#include <algorithm>

#include "recorded_basics.h"
#include "recorded_checks.h"

namespace {

// Serves both ForbiddenCalls and ForbiddenImports, so a name added here is looked for among the
// calls and the imports alike.
const char* const NeverImported[] = {"timeBeginPeriod", "timeEndPeriod",     "NtSetTimerResolution",
                                     "RegisterHotKey",  "SetWindowsHookExA", "SetWindowsHookExW"};
// Looked for among the calls alone: importing one of these is not reported, calling it is.
const char* const NeverLookedUp[] = {"GetProcAddress", "LoadLibraryA", "LoadLibraryW", "LoadLibraryExA",
                                     "LoadLibraryExW"};

// Names must match whole, and a function called twice is told twice, in log order.
std::vector<std::string> Matching(const RecorderLog& log, const char* const* functions, size_t count)
{
    std::vector<std::string> found;
    for (const LoggedCall& call : log.calls)
        if (std::find(functions, functions + count, call.function) != functions + count)
            found.push_back(InFull(call));
    return found;
}

}  // namespace

// Gives each key once, in rising order: polls of 0x74, 0x74 and 0x73 give 0x73, 0x74.
std::vector<int> KeysPolled(const RecorderLog& log)
{
    std::vector<int> keys;
    for (const LoggedCall& call : log.calls) {
        // -1 marks a call that is no poll, and the test below drops it.
        const int key = call.function == "GetAsyncKeyState" ? static_cast<int>(call.Number("key")) : -1;
        if (key >= 0 && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> ForbiddenCalls(const RecorderLog& log)
{
    std::vector<std::string> found = Matching(log, NeverImported, sizeof NeverImported / sizeof *NeverImported);
    const std::vector<std::string> lookUps = Matching(log, NeverLookedUp, sizeof NeverLookedUp / sizeof *NeverLookedUp);
    // Look-ups follow the other calls even where they came earlier in the log.
    found.insert(found.end(), lookUps.begin(), lookUps.end());
    return found;
}

// Finds what the program could call, even if this run never did.
std::vector<std::string> ForbiddenImports(const RecorderLog& log)
{
    std::vector<std::string> found;
    for (const ImportedFunction& import : log.imports)
        for (const char* function : NeverImported)
            if (import.function == function)
                found.push_back(import.dll + "!" + import.function);
    return found;
}
