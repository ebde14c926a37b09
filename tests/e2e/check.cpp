// The harness: registration, failure reports, and a main that runs the tests a filter picks.
#include "check.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Collects test bodies in a table before main starts, then runs those of the chosen suites one
// after another. Failed checks raise failuresInTest, which main clears before each body and reads
// after it for the verdict. Meanwhile a second thread polls the start tick and running flag that
// main sets, and ends the process when a body takes too long.
struct RegisteredTest {
    std::string suite;
    std::string name;
    TestBody body;
    int parameter;
};

// The static is built on the first call, so registrars in other source files can add tests during
// static initialisation, whatever order those files initialise in.
std::vector<RegisteredTest>& Tests()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

std::vector<std::string> contexts;
int failuresInTest = 0;

// A test that hangs, say on a program that stopped answering, must not hold up the whole run.
const DWORD TestTimeLimitMs = 180000;
std::string runningTest;
volatile LONG testStartTick;
volatile LONG testRunning;

DWORD WINAPI Watchdog(LPVOID)
{
    for (;;) {
        Sleep(1000);
        // Unsigned subtraction stays right when the tick count wraps to 0 after about 49.7 days: a
        // start at 0xFFFFFF00 and a reading of 0x100 give 0x200, 512 ms.
        if (testRunning && GetTickCount() - static_cast<DWORD>(testStartTick) > TestTimeLimitMs) {
            std::printf("[ TIMEOUT  ] %s ran past %lu s; stopping the driver\n", runningTest.c_str(),
                        static_cast<unsigned long>(TestTimeLimitMs / 1000));
            std::fflush(stdout);
            if (TestTimeoutHook)
                TestTimeoutHook();
            // The hung body cannot be unwound from this thread, so the process ends here; main
            // itself returns only 0 or 1.
            ExitProcess(3);
        }
    }
}

}  // namespace

TestRegistrar::TestRegistrar(const char* suite, const char* name, TestBody body, int parameter,
                             const char* parameterName)
{
    std::string fullName = name;
    if (parameterName)
        fullName += std::string("/") + parameterName;
    Tests().push_back({suite, fullName, body, parameter});
}

void (*TestTimeoutHook)();

ScopedContext::ScopedContext(const std::string& context)
{
    contexts.push_back(context);
}

ScopedContext::~ScopedContext()
{
    // Removes whichever context was pushed last, so these objects must end in reverse order of
    // their making, as locals do.
    contexts.pop_back();
}

void ReportFailure(const char* file, int line, const std::string& message)
{
    ++failuresInTest;
    std::printf("%s:%d: Failure: %s\n", file, line, message.c_str());
    for (const std::string& context : contexts)
        std::printf("    while checking %s\n", context.c_str());
    std::fflush(stdout);
}

bool CheckTrue(bool condition, const std::string& text, const char* file, int line)
{
    if (!condition)
        ReportFailure(file, line, text + " is false");
    return condition;
}

std::string Describe(const std::wstring& value)
{
    // With length -1 the count includes the terminating zero, which the resize below drops: L"ab"
    // asks for 3 bytes and ends as 2.
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    if (utf8.size() > 120)
        utf8 = utf8.substr(0, 120) + "... (" + std::to_string(value.size()) + " units)";
    return "\"" + utf8 + "\"";
}

std::string Describe(const std::string& value)
{
    return "\"" + value + "\"";
}

std::string Describe(const wchar_t* value)
{
    return Describe(std::wstring(value ? value : L"(null)"));
}

std::string Describe(const char* value)
{
    return Describe(std::string(value ? value : "(null)"));
}

// Usage: tapwell-e2e [SUITE...]: runs the tests of the suites named, or all of them.
int main(int argc, char** argv)
{
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    int passed = 0;
    int failed = 0;
    for (const RegisteredTest& test : Tests()) {
        bool picked = argc < 2;
        for (int i = 1; i < argc; ++i)
            picked = picked || test.suite == argv[i];
        if (!picked)
            continue;
        std::printf("[ RUN      ] %s.%s\n", test.suite.c_str(), test.name.c_str());
        std::fflush(stdout);
        failuresInTest = 0;
        runningTest = test.suite + "." + test.name;
        const DWORD start = GetTickCount();
        // The tick is set before the flag; otherwise the watchdog could measure this test from the
        // previous one's start.
        InterlockedExchange(&testStartTick, static_cast<LONG>(start));
        InterlockedExchange(&testRunning, 1);
        test.body(test.parameter);
        InterlockedExchange(&testRunning, 0);
        const DWORD elapsed = GetTickCount() - start;
        std::printf("[ %s ] %s.%s (%lu ms)\n", failuresInTest ? " FAILED " : "      OK", test.suite.c_str(),
                    test.name.c_str(), static_cast<unsigned long>(elapsed));
        std::fflush(stdout);
        (failuresInTest ? failed : passed) += 1;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A run that picked nothing, say for a misspelt suite name, returns 1 too.
    return failed == 0 && passed > 0 ? 0 : 1;
}
