// Which of the program's threads made each call: the GUI thread, and the three it makes.
#include <algorithm>

#include "recorded_basics.h"
#include "recorded_checks.h"

namespace {

uint32_t FirstThreadCalling(const RecorderLog& log, const char* function)
{
    for (const LoggedCall& call : log.calls)
        if (call.function == function)
            return call.thread;
    return 0;
}

}  // namespace

std::string ThreadName(const RecorderLog& log, uint32_t thread)
{
    if (thread == log.guiThread)
        return "the GUI thread";
    if (thread == WatcherThread(log))
        return "the watcher";
    if (thread == SenderThread(log))
        return "the sender";
    if (thread == ClickThread(log))
        return "the click's thread";
    return "thread " + std::to_string(thread);
}

uint32_t ClickThread(const RecorderLog& log)
{
    for (const LoggedCall& call : log.calls)
        if (IsMci(call))
            return call.thread;
    return 0;
}

uint32_t WatcherThread(const RecorderLog& log)
{
    return FirstThreadCalling(log, "GetAsyncKeyState");
}

// Only the sender sleeps 10 ms, at the end of every pass: it is known before it ever types.
uint32_t SenderThread(const RecorderLog& log)
{
    for (const LoggedCall& call : log.calls)
        if (call.function == "SendInput" || (call.function == "Sleep" && call.Number("ms") == 10))
            return call.thread;
    return 0;
}

std::vector<uint32_t> ThreadsMade(const RecorderLog& log)
{
    std::vector<uint32_t> made;
    for (const LoggedCall& call : log.calls)
        if (call.function == "CreateThread" && call.Number("result") != 0)
            made.push_back(static_cast<uint32_t>(call.Number("thread")));
    return made;
}

std::vector<std::string> ThreadFaults(const RecorderLog& log)
{
    std::vector<std::string> faults;
    const std::vector<uint32_t> made = ThreadsMade(log);
    for (const LoggedCall& call : log.calls)
        if (call.function == "CreateThread" && call.thread != log.guiThread)
            faults.push_back(ThreadName(log, call.thread) + " made a thread, where only the GUI thread makes them");
    if (made.size() > 3)
        faults.push_back("the program made " + std::to_string(made.size()) + " threads, where it makes three");
    std::vector<uint32_t> told;
    for (const LoggedCall& call : log.calls) {
        const bool known = call.thread == log.guiThread ||
                           std::find(made.begin(), made.end(), call.thread) != made.end();
        if (!known && std::find(told.begin(), told.end(), call.thread) == told.end()) {
            told.push_back(call.thread);
            faults.push_back("thread " + std::to_string(call.thread) + " called " + call.function +
                             ", and it is neither the GUI thread nor one the program made");
        }
    }
    // The click's thread is ClickFaults' to name.
    const uint32_t watcher = WatcherThread(log), sender = SenderThread(log);
    if (watcher && watcher == log.guiThread)
        faults.push_back("the watcher is the GUI thread, where it is a thread of its own");
    if (sender && sender == log.guiThread)
        faults.push_back("the sender is the GUI thread, where it is a thread of its own");
    if (watcher && watcher == sender)
        faults.push_back("the watcher and the sender are one thread, " + std::to_string(watcher) +
                         ", where each is a thread of its own");
    return faults;
}
