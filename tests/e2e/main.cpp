// The suites' main: GoogleTest, with a watchdog that stops a test running past its limit. A test
// that hangs, say on a program that stopped answering, must not hold up the whole run, and it
// leaves a screenshot and no program of its own running behind it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "driver/programs.h"
#include "driver/pump.h"
#include "driver/remote_windows.h"
#include "driver/text.h"

namespace {

const DWORD TestTimeLimitMs = 180000;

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
        name = std::string(test.test_suite_name()) + "." + test.name();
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
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    const int failed = RUN_ALL_TESTS();
    // A filter that picks no test, a misspelt suite name say, must not pass.
    return failed || testing::UnitTest::GetInstance()->test_to_run_count() == 0;
}
