// The thread-safe platform for the workers' threaded stress test.
#include "threaded_platform.h"

#include <chrono>
#include <thread>

#include "platform.h"

ThreadedPlatform Threaded;

static std::mutex textLock;

// A press is seen by exactly one poll, as if released right after it: a key still down when the
// test thread is slow to let go would otherwise act twice, and the count of actions would depend
// on the scheduler.
bool IsHotKeyDown(HotKey key)
{
    return key == HotKeyStart ? Threaded.f5Down.exchange(false) : Threaded.f4Down.exchange(false);
}

void SendUnitKeystroke(TextUnit unit)
{
    Threaded.currentLine.push_back(unit);
}

void SendEnterKeystroke()
{
    std::lock_guard<std::mutex> guard(Threaded.linesMutex);
    Threaded.lines.push_back(Threaded.currentLine);
    Threaded.currentLine.clear();
}

void WaitMs(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(milliseconds));
}

void EnterTextLock()
{
    textLock.lock();
}

void LeaveTextLock()
{
    textLock.unlock();
}

void ReadInputBoxText(TextUnit* buffer, int32_t capacity)
{
    std::lock_guard<std::mutex> guard(Threaded.inputMutex);
    const size_t count = std::min(Threaded.inputText.size(), static_cast<size_t>(capacity - 1));
    Threaded.inputText.copy(buffer, count);
    buffer[count] = 0;
}

int32_t ReadSelectedSpeed()
{
    return 2;
}

void ShowSendingControl(SendingControl, bool)
{
}

void SetStatusText(const TextUnit*)
{
    Threaded.statusChanges.fetch_add(1);
}

void AskForClickSound()
{
}
