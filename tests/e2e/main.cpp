// The suites' main: GoogleTest, with a watchdog that stops a test running past its limit. A test
// that hangs, say on a program that stopped answering, must not hold up the whole run, and it
// leaves a screenshot and no program of its own running behind it. Each test's start and end
// are written to the file that TAPWELL_TEST_EVENTS names, as they happen, for the runner
// (tests/e2e/runner.py), which places the emulator's faults among the tests by them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/remote_windows.h"
#include "driver/session.h"
#include "driver/text.h"

namespace {

const DWORD TestTimeLimitMs = 180000;

// A run cut short writes no GoogleTest results, so the events are written whole, one line a
// call, and at once: "TIME started TEST", "TIME ended TEST passed|failed|skipped", "TIME stopped
// TEST WHY", TIME in seconds since the epoch, as the runner times the faults it reads.
HANDLE EventsFile = INVALID_HANDLE_VALUE;

void OpenEvents()
{
    const std::wstring path = SessionValue(L"TAPWELL_TEST_EVENTS");
    if (path.empty())
        return;
    EventsFile = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (EventsFile == INVALID_HANDLE_VALUE)
        std::fprintf(stderr, "the test events cannot be written to %s (error %lu)\n", Narrow(path).c_str(),
                     GetLastError());
}

void WriteEvent(const std::string& event)
{
    if (EventsFile == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long sinceEpochUs =
        ((static_cast<unsigned long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime) - 116444736000000000ULL) / 10;
    char time[32];
    std::snprintf(time, sizeof time, "%llu.%06llu ", sinceEpochUs / 1000000, sinceEpochUs % 1000000);
    const std::string line = time + event + "\n";
    DWORD written = 0;
    WriteFile(EventsFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string FullName(const testing::TestInfo& test)
{
    return std::string(test.test_suite_name()) + "." + test.name();
}

class Events : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override { WriteEvent("started " + FullName(test)); }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const testing::TestResult& result = *test.result();
        WriteEvent("ended " + FullName(test) + (result.Failed()    ? " failed"
                                                : result.Skipped() ? " skipped"
                                                                   : " passed"));
    }
};

// What a test that ran out of time was waiting on: whether the driver's thread still handled its
// messages, as every wait does, and which window had the foreground, so the keystrokes.
std::string WhatTheDriverSaw()
{
    const HWND foreground = GetForegroundWindow();
    return "             the driver's thread last handled its messages " + std::to_string(MsSinceMessagesHandled()) +
           " ms before; the foreground window: " + Narrow(WindowName(foreground) + L" of " + OwnerName(foreground));
}

class Watchdog : public testing::EmptyTestEventListener {
public:
    Watchdog() { CreateThread(nullptr, 0, Watch, this, 0, nullptr); }

private:
    void OnTestStart(const testing::TestInfo& test) override
    {
        name = FullName(test);
        InterlockedExchange(&startTick, static_cast<LONG>(GetTickCount()));
        InterlockedExchange(&running, 1);
    }
    void OnTestEnd(const testing::TestInfo&) override { InterlockedExchange(&running, 0); }

    static DWORD WINAPI Watch(LPVOID parameter)
    {
        Watchdog& watchdog = *static_cast<Watchdog*>(parameter);
        for (;;) {
            Sleep(1000);
            if (watchdog.running && GetTickCount() - static_cast<DWORD>(watchdog.startTick) > TestTimeLimitMs) {
                std::printf("[ TIMEOUT  ] %s ran past %lu s; stopping the driver\n", watchdog.name.c_str(),
                            static_cast<unsigned long>(TestTimeLimitMs / 1000));
                std::printf("%s\n", WhatTheDriverSaw().c_str());
                std::fflush(stdout);
                WriteEvent("stopped " + watchdog.name + " ran past " + std::to_string(TestTimeLimitMs / 1000) + " s");
                EndProgramsAfterATimeout();
                ExitProcess(3);
            }
        }
    }

    std::string name;
    volatile LONG startTick = 0;
    volatile LONG running = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OpenEvents();
    testing::UnitTest::GetInstance()->listeners().Append(new Events);
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    const int failed = RUN_ALL_TESTS();
    // A filter that picks no test, a misspelt suite name say, must not pass.
    return failed || testing::UnitTest::GetInstance()->test_to_run_count() == 0;
}
