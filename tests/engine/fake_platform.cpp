// The recording fake behind the engine's seam, for single-threaded pass-by-pass tests.
#include "fake_platform.h"

#include <cstdio>

#include "platform.h"
#include "run_state.h"

// Stands in for the platform by appending a line to Fake.calls for each call the engine makes and
// answering from the fields a test has set. WaitMs alone moves the clock and runs the events that
// fall due, which is how a test acts in the middle of a pass. The text lock is only recorded and
// excludes nobody, so everything must run on one thread.
FakePlatform Fake;

void ResetFakeAndRunState()
{
    // Also drops the observer, holds and events, so nothing scripted earlier can fire later.
    Fake = FakePlatform();
    RunState.running.store(false);
    RunState.stopRequested.store(false);
    RunState.intervalMs.store(200);
    for (TextUnit& unit : RunState.text)
        unit = 0;
}

std::u16string RunStateText()
{
    return std::u16string(RunState.text);
}

static void Record(const std::string& call)
{
    // Recorded before the observer runs, so the observer finds the call already in the list.
    Fake.calls.push_back(call);
    if (Fake.observer)
        Fake.observer(call);
}

bool IsHotKeyDown(HotKey key)
{
    bool down = false;
    for (const FakeKeyHold& hold : Fake.holds)
        down = down || (hold.key == key && hold.from <= Fake.now && Fake.now < hold.until);
    // The hold's end is exclusive: with 0 to 10, the key is down at 9 and up at 10.
    Record(std::string(key == HotKeyStart ? "F5 " : "F4 ") + (down ? "down" : "up"));
    return down;
}

static std::string UnitName(TextUnit unit)
{
    char name[16];
    std::snprintf(name, sizeof name, "unit %04X", static_cast<unsigned>(unit));
    return name;
}

void SendUnitKeystroke(TextUnit unit)
{
    Record(UnitName(unit));
}

void SendEnterKeystroke()
{
    Record("enter");
}

// Events fire in time order as the clock passes them, so a test can change the world mid-pass.
void WaitMs(int32_t milliseconds)
{
    Record("sleep " + std::to_string(milliseconds));
    const int32_t until = Fake.now + milliseconds;
    for (;;) {
        // Searched afresh each round, since an action may add events. Of two with the same time,
        // the one added first goes first.
        FakeEvent* next = nullptr;
        for (FakeEvent& event : Fake.events)
            if (event.action && event.at <= until && (!next || event.at < next->at))
                next = &event;
        if (!next)
            break;
        // An overdue event runs at the present time; the clock never goes back.
        Fake.now = next->at > Fake.now ? next->at : Fake.now;
        // Copied out first, because an action that adds events may move the vector and leave the
        // pointer dangling. The emptied action marks the event as done, or the loop would pick it
        // again.
        std::function<void()> action = next->action;
        next->action = nullptr;
        action();
    }
    Fake.now = until;
}

void EnterTextLock()
{
    Record("lock");
}

void LeaveTextLock()
{
    Record("unlock");
}

// Behaves like GetWindowTextW: at most capacity - 1 units, then a NUL.
void ReadInputBoxText(TextUnit* buffer, int32_t capacity)
{
    Record("read text");
    size_t count = Fake.inputText.size();
    // Capacity must be at least 1, to leave room for the NUL.
    if (count > static_cast<size_t>(capacity - 1))
        count = static_cast<size_t>(capacity - 1);
    Fake.inputText.copy(buffer, count);
    buffer[count] = 0;
}

int32_t ReadSelectedSpeed()
{
    Record("read speed");
    return Fake.selectedSpeed;
}

void ShowSendingControl(SendingControl control, bool visible)
{
    Record(std::string(visible ? "show " : "hide ") +
           (control == ControlInputBox ? "InputBox" : "SpeedList"));
}

void SetStatusText(const TextUnit* text)
{
    std::string status;
    // Narrows each unit to a char, which suits ASCII statuses such as "Running".
    for (; *text; ++text)
        status += static_cast<char>(*text);
    Record("status " + status);
}

void AskForClickSound()
{
    Record("ask click");
}
