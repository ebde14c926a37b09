// The program's clicks: the strings it sends MCI for each, and the rules they keep.
#include <algorithm>

#include "recorded_basics.h"
#include "recorded_checks.h"

namespace {

// The string a click still awaits after those it has: the open after a play that failed, the play
// again after an open that answered 0; none when it is whole, or not a click of the design's.
const char* Awaited(const PlayedClick& click)
{
    if (click.strings == std::vector<std::string>{PlayString} && click.results[0] != 0)
        return OpenString;
    if (click.strings == std::vector<std::string>{PlayString, OpenString} && click.results[1] == 0)
        return PlayString;
    return nullptr;
}

}  // namespace

// A string the recorder held counts as sent, with no answer.
std::vector<PlayedClick> MciGroups(const RecorderLog& log)
{
    std::vector<PlayedClick> clicks;
    for (const LoggedCall& call : log.calls) {
        if (!IsMci(call))
            continue;
        const char* awaited = clicks.empty() ? nullptr : Awaited(clicks.back());
        if (!awaited)
            clicks.push_back(PlayedClick{call.ticks, {}, {}, call.thread, false, call.ticks});
        PlayedClick& click = clicks.back();
        const bool asDue = awaited ? IsClickString(call, awaited)
                                   : IsClickString(call, PlayString) || IsClickString(call, CloseString);
        if (call.function == "Held")
            click.strings.push_back("held " + call.Text("command"));
        else
            click.strings.push_back(asDue ? call.Text("command") : InFull(call));
        click.results.push_back(ResultOf(call));
        if (call.function != "Held")
            click.returned = static_cast<int64_t>(call.Number("returned"));
        if (click.thread != call.thread)
            click.thread = 0;
    }
    for (PlayedClick& click : clicks) {
        const std::vector<unsigned>& r = click.results;
        click.played = (click.strings == std::vector<std::string>{PlayString} && r[0] == 0) ||
                       (click.strings == std::vector<std::string>{PlayString, OpenString, PlayString} && r[1] == 0 &&
                        r[2] == 0);
    }
    return clicks;
}

namespace {

bool IsTheEndsClose(const PlayedClick& group)
{
    return group.strings == std::vector<std::string>{CloseString};
}

bool IsClickOfTheDesign(const PlayedClick& click)
{
    const std::vector<unsigned>& r = click.results;
    return (click.strings == std::vector<std::string>{PlayString} && r[0] == 0) ||
           (click.strings == std::vector<std::string>{PlayString, OpenString} && r[0] != 0 && r[1] != 0) ||
           (click.strings == std::vector<std::string>{PlayString, OpenString, PlayString} && r[0] != 0 && r[1] == 0);
}

}  // namespace

bool IsWhole(const PlayedClick& click)
{
    return !Awaited(click);
}

bool IsHeld(const PlayedClick& click)
{
    return !click.strings.empty() && click.strings.back().compare(0, 5, "held ") == 0;
}

std::vector<PlayedClick> ClicksPlayed(const RecorderLog& log)
{
    std::vector<PlayedClick> clicks = MciGroups(log);
    if (!clicks.empty() && IsTheEndsClose(clicks.back()))
        clicks.pop_back();
    return clicks;
}

namespace {

// Every ask for a click: an event set by any thread but the click's own, which sets one of its own
// once it has let the device go.
std::vector<const LoggedCall*> Asks(const RecorderLog& log)
{
    const uint32_t player = ClickThread(log);
    std::vector<const LoggedCall*> asks;
    for (const LoggedCall& call : log.calls)
        if (call.function == "SetEvent" && call.thread != player)
            asks.push_back(&call);
    return asks;
}

}  // namespace

std::vector<int64_t> AskTicks(const RecorderLog& log)
{
    std::vector<int64_t> ticks;
    for (const LoggedCall* ask : Asks(log))
        ticks.push_back(ask->ticks);
    return ticks;
}


std::string Described(const PlayedClick& click)
{
    std::string text;
    for (size_t i = 0; i < click.strings.size(); ++i)
        text += (i ? ", \"" : "\"") + click.strings[i] + "\" " + std::to_string(click.results[i]);
    return text + " from thread " + std::to_string(click.thread);
}

std::vector<std::string> ClickFaults(const RecorderLog& log, bool openSucceeds)
{
    std::vector<std::string> faults;
    const uint32_t player = ClickThread(log);
    if (player != 0 && (player == log.guiThread || player == WatcherThread(log) || player == SenderThread(log)))
        faults.push_back("the click's strings come from " + ThreadName(log, player) + ", thread " +
                         std::to_string(player) + ", where a thread of the click's own is due");
    std::vector<uint64_t> events;
    for (const LoggedCall* ask : Asks(log))
        if (std::find(events.begin(), events.end(), ask->Number("event")) == events.end())
            events.push_back(ask->Number("event"));
    if (events.size() > 1)
        faults.push_back("the asks for a click set " + std::to_string(events.size()) + " events, where one is due");
    bool deviceOpen = false;
    const std::vector<PlayedClick> clicks = MciGroups(log);
    for (size_t i = 0; i < clicks.size(); ++i) {
        const PlayedClick& click = clicks[i];
        const std::string which = "click " + std::to_string(i + 1);
        if (click.thread != player)
            faults.push_back(which + " came from thread " + std::to_string(click.thread) +
                             " (0: from several), not from the thread of the first, " + std::to_string(player));
        if (IsHeld(click))
            break;  // MCI held for good: nothing more comes, and nothing answered
        if (IsTheEndsClose(click)) {
            if (i + 1 != clicks.size())
                faults.push_back("strings came after the close that lets the device go: " + Described(clicks[i + 1]));
            else if ((click.results[0] == 0) != deviceOpen)
                faults.push_back("the close as the program ended: " + std::to_string(click.results[0]) +
                                 (deviceOpen ? " where 0 is due" : " where it has no device to act on"));
            break;
        }
        if (i + 1 == clicks.size() && Awaited(click))
            break;  // the run ended in the middle of its last click
        if (!IsClickOfTheDesign(click)) {
            faults.push_back(which + " sent " + Described(click) + " where a click's strings are due: \"" + PlayString +
                             "\", and where it fails the open and, where that answers 0, the play again");
            continue;
        }
        // The play finds the device that an earlier click opened, or none; the open may fail with
        // the file or the device missing, with its own code, and where it opened the play again
        // finds it.
        if ((click.results[0] == 0) != deviceOpen)
            faults.push_back(which + ", \"" + PlayString + "\": " + std::to_string(click.results[0]) +
                             (deviceOpen ? " where 0 is due" : " where it has no device to act on"));
        if (click.strings.size() >= 2 && openSucceeds && click.results[1] != 0)
            faults.push_back(which + ", \"" + OpenString + "\": " + std::to_string(click.results[1]) +
                             " where 0 is due");
        if (click.strings.size() == 3 && click.results[2] != 0)
            faults.push_back(which + ", \"" + PlayString + "\" after the open: " + std::to_string(click.results[2]) +
                             " where 0 is due");
        deviceOpen = deviceOpen || (click.strings.size() == 3 && click.results[1] == 0);
    }
    return faults;
}

