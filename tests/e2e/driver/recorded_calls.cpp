// What the recorder saw of the program, in the design's terms.
#include "recorded_calls.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>

#include "limits.h"
#include "pump.h"
#include "tapwell.h"

namespace {

const char* const NeverImported[] = {"timeBeginPeriod", "timeEndPeriod",     "NtSetTimerResolution",
                                     "RegisterHotKey",  "SetWindowsHookExA", "SetWindowsHookExW"};
const char* const NeverLookedUp[] = {"GetProcAddress", "LoadLibraryA", "LoadLibraryW", "LoadLibraryExA",
                                     "LoadLibraryExW"};
const char* const PlayString = "play mp3 from 0";
const char* const OpenString = "open \"button.mp3\" alias mp3";
const char* const CloseString = "close mp3";

DWORD FirstThreadCalling(const RecorderLog& log, const char* function)
{
    for (const LoggedCall& call : log.calls)
        if (call.function == function)
            return call.thread;
    return 0;
}

std::string InFull(const LoggedCall& call)
{
    std::string text = call.function;
    for (const std::string& field : call.fields)
        text += " " + field;
    return text;
}

// A SendInput record as the recorder writes it: type,wVk,wScan,dwFlags,time,dwExtraInfo.
std::string Record(unsigned vk, unsigned scan, unsigned flags)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u,0x%x,0x%x,0x%x,0,0x0", static_cast<unsigned>(INPUT_KEYBOARD), vk, scan,
                  flags);
    return text;
}

// "unit 0x61" or "Enter" for the design's keystrokes: SendInput <count> <cbSize> <result>
// <last error> <ticks at return> <record> <record>.
std::string Keystroke(const LoggedCall& call, int inputSize)
{
    const std::vector<std::string>& f = call.fields;
    if (f.size() != 7 || NumberIn(f[0]) != 2 || NumberIn(f[1]) != static_cast<uint64_t>(inputSize))
        return "";
    if (f[5] == Record(VK_RETURN, 0, 0) && f[6] == Record(VK_RETURN, 0, KEYEVENTF_KEYUP))
        return "Enter";
    const size_t scanAt = f[5].find(',', f[5].find(',') + 1) + 1;  // the third of the record's words
    const unsigned unit = static_cast<unsigned>(NumberIn(f[5].substr(scanAt, f[5].find(',', scanAt) - scanAt)));
    if (f[5] != Record(0, unit, KEYEVENTF_UNICODE) || f[6] != Record(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP))
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "unit 0x%x", unit);
    return text;
}

// mciSendStringA <command> <return buffer> <return length> <callback> <result> <ticks at return>
bool IsClickString(const LoggedCall& call, const char* command)
{
    return call.function == "mciSendStringA" && call.fields.size() == 6 && TextIn(call.fields[0]) == command &&
           NumberIn(call.fields[1]) == 0 && NumberIn(call.fields[2]) == 0 && NumberIn(call.fields[3]) == 0;
}

std::string WindowWordOf(const std::string& field)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(NumberIn(field)));
    return text;
}

// The window calls, by what they do to which window.
std::string WindowCallWord(const LoggedCall& call)
{
    const std::vector<std::string>& f = call.fields;
    if (call.function == "EnableWindow" && f.size() == 3)
        return (NumberIn(f[1]) ? "enable " : "disable ") + WindowWordOf(f[0]);
    if (call.function == "DestroyWindow" && f.size() == 1)
        return "destroy " + WindowWordOf(f[0]);
    if (call.function == "SetForegroundWindow" && f.size() == 2)
        return "foreground " + WindowWordOf(f[0]);
    if (call.function == "TrackMouseEvent" && f.size() == 4 && NumberIn(f[0]) == TME_LEAVE)
        return "track leave " + WindowWordOf(f[1]);
    if (call.function == "InvalidateRect" && f.size() == 4 && NumberIn(f[1]) == 0 && NumberIn(f[2]) != 0)
        return "invalidate " + WindowWordOf(f[0]);
    if (call.function == "PostMessageW" && f.size() == 5)
        return "post " + f[1] + " " + WindowWordOf(f[0]);
    if (call.function == "IsWindow" && f.size() == 2)
        return "is window " + WindowWordOf(f[0]);
    if (call.function == "GetWindowTextW" && f.size() == 3)
        return "read text " + WindowWordOf(f[0]) + " " + f[1];
    if (call.function == "SendMessageW" && f.size() == 5) {
        if (NumberIn(f[1]) == CB_GETCURSEL && NumberIn(f[2]) == 0 && NumberIn(f[3]) == 0)
            return "read selection " + WindowWordOf(f[0]);
        return "send " + f[1] + " " + WindowWordOf(f[0]);
    }
    if (call.function == "ShowWindow" && f.size() == 3 && (NumberIn(f[1]) == SW_HIDE || NumberIn(f[1]) == SW_SHOW))
        return (NumberIn(f[1]) == SW_HIDE ? "hide " : "show ") + WindowWordOf(f[0]);
    if (call.function == "SetWindowTextW" && f.size() == 3)
        return "set text " + WindowWordOf(f[0]) + " " + TextIn(f[1]);
    if (call.function == "Delivered" && f.size() == 2 && NumberIn(f[0]) == WM_MOUSELEAVE)
        return "leave delivered " + WindowWordOf(f[1]);
    if (call.function == "Handled" && f.size() == 4 && NumberIn(f[0]) == WM_NULL)
        return "answered " + WindowWordOf(f[1]) + " " + f[3];
    return "";
}

std::string Word(const LoggedCall& call, int inputSize, bool clickThread)
{
    const std::string windowCall = WindowCallWord(call);
    if (!windowCall.empty())
        return windowCall;
    if (call.function == "SendInput") {
        const std::string stroke = Keystroke(call, inputSize);
        return stroke.empty() ? InFull(call) : stroke;
    }
    if (call.function == "Sleep" && call.fields.size() == 1)
        return "sleep " + call.fields[0];
    if (call.function == "SetEvent" && call.fields.size() == 2)
        return clickThread ? "device let go" : "ask click";
    if (IsClickString(call, CloseString))
        return "close sound";
    if (call.function == "Held" && call.fields.size() == 2)
        return "held " + TextIn(call.fields[1]);
    if (call.function == "GetAsyncKeyState" && call.fields.size() == 2) {
        const uint64_t key = NumberIn(call.fields[0]);
        const char* name = key == VK_F5 ? "F5" : key == VK_F4 ? "F4" : nullptr;
        if (name)
            return std::string(name) + ((NumberIn(call.fields[1]) & 0x8000) ? " down" : " up");
    }
    return InFull(call);
}

std::vector<std::string> Matching(const RecorderLog& log, const char* const* functions, size_t count)
{
    std::vector<std::string> found;
    for (const LoggedCall& call : log.calls)
        if (std::find(functions, functions + count, call.function) != functions + count)
            found.push_back(InFull(call));
    return found;
}

unsigned ResultOf(const LoggedCall& call)
{
    return call.fields.size() == 6 ? static_cast<unsigned>(NumberIn(call.fields[4])) : ~0u;
}

// How many calls from `at` on make one click of the design: its play, where that failed the open,
// and where the open answered 0 the play again; 0 where they do not.
size_t ClickLength(const std::vector<const LoggedCall*>& calls, size_t at)
{
    const auto is = [&](size_t i, const char* command) { return i < calls.size() && IsClickString(*calls[i], command); };
    if (!is(at, PlayString))
        return 0;
    if (ResultOf(*calls[at]) == 0)
        return 1;
    if (!is(at + 1, OpenString))
        return 0;
    if (ResultOf(*calls[at + 1]) != 0)
        return 2;
    return is(at + 2, PlayString) ? 3 : 0;
}

bool IsMci(const LoggedCall& call)
{
    return call.function == "mciSendStringA" || call.function == "mciSendStringW" || call.function == "Held";
}

}  // namespace

DWORD ClickThread(const RecorderLog& log)
{
    for (const LoggedCall& call : log.calls)
        if (IsMci(call))
            return call.thread;
    return 0;
}

DWORD WatcherThread(const RecorderLog& log)
{
    return FirstThreadCalling(log, "GetAsyncKeyState");
}

// Only the sender sleeps 10 ms, at the end of every pass: it is known before it ever types.
DWORD SenderThread(const RecorderLog& log)
{
    for (const LoggedCall& call : log.calls)
        if (call.function == "SendInput" || (call.function == "Sleep" && call.fields == std::vector<std::string>{"10"}))
            return call.thread;
    return 0;
}

std::vector<Call> CallsOf(const RecorderLog& log, DWORD thread)
{
    std::vector<const LoggedCall*> calls;
    for (const LoggedCall& call : log.calls)
        if (call.thread == thread)
            calls.push_back(&call);
    const int inputSize = log.bits == 32 ? 28 : 40;
    const bool clickThread = thread != 0 && thread == ClickThread(log);
    std::vector<Call> words;
    for (size_t i = 0; i < calls.size(); ++i) {
        const size_t strings = ClickLength(calls, i);
        words.push_back({calls[i]->ticks, strings ? "click" : Word(*calls[i], inputSize, clickThread)});
        if (strings)
            i += strings - 1;
    }
    return words;
}

std::vector<std::string> WordsOf(const std::vector<Call>& calls)
{
    std::vector<std::string> words;
    for (const Call& call : calls)
        words.push_back(call.word);
    return words;
}

std::string WindowWord(HWND window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

std::vector<Call> CallsFrom(const std::vector<Call>& calls, const std::string& word)
{
    const auto first = std::find_if(calls.begin(), calls.end(), [&](const Call& call) { return call.word == word; });
    return std::vector<Call>(first, calls.end());
}

std::vector<std::string> WordsStarting(const std::vector<Call>& calls, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> words;
    for (const Call& call : calls)
        for (const std::string& prefix : prefixes)
            if (call.word.compare(0, prefix.size(), prefix) == 0) {
                words.push_back(call.word);
                break;
            }
    return words;
}

size_t GuiCallCount(const std::wstring& logPath, const std::string& word)
{
    RecorderLog log;
    if (!ReadRecorderLog(logPath, log))
        return 0;
    const std::vector<std::string> words = WordsOf(CallsOf(log, log.guiThread));
    return static_cast<size_t>(std::count(words.begin(), words.end(), word));
}

size_t GuiCallsWithin(const std::wstring& logPath, const std::string& word, size_t count)
{
    size_t seen = 0;
    PumpUntil([&] { return (seen = GuiCallCount(logPath, word)) >= count; }, AnswerLimitMs);
    return seen;
}

std::vector<std::string> MciStringsOf(const RecorderLog& log)
{
    std::vector<std::string> strings;
    for (const LoggedCall& call : log.calls) {
        if ((call.function != "mciSendStringA" && call.function != "mciSendStringW") || call.fields.size() != 6)
            continue;
        const bool reply = NumberIn(call.fields[1]) != 0 || NumberIn(call.fields[2]) != 0 || NumberIn(call.fields[3]) != 0;
        strings.push_back(TextIn(call.fields[0]) + (reply ? " (with a reply)" : ""));
    }
    return strings;
}

size_t MciStringCount(const std::wstring& logPath)
{
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    return MciStringsOf(log).size();
}

std::string RecordedExitWithin(const ProgramRun& run, const std::wstring& logPath, DWORD timeoutMs)
{
    const std::string system = ExitWithin(run, timeoutMs);
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    const LoggedCall* exit = nullptr;
    for (const LoggedCall& call : log.calls)
        if (call.function == "exit" && call.fields.size() == 1)
            exit = &call;
    if (!exit)
        return system + " without exit()";
    const DWORD code = static_cast<DWORD>(std::strtoll(exit->fields[0].c_str(), nullptr, 10));
    const std::string own = ExitCode(code);
    if (exit->thread != log.guiThread)
        return own + " from another thread than the GUI thread";
    if (system == own || system == "still running")
        return system;
    return system + " after exit(" + std::to_string(code) + ")";
}

std::string Departure(const std::vector<Call>& calls, size_t at, const std::string& due, const std::string& where)
{
    const std::string seen = at < calls.size() ? "\"" + calls[at].word + "\"" : "the end of the log";
    return "call " + std::to_string(at + 1) + ": " + seen + " where the design has \"" + due + "\" (" + where + ")";
}

std::vector<Start> StartsOf(const std::vector<Call>& watcherCalls, const std::vector<Start>& due)
{
    std::vector<Start> starts;
    for (const Call& call : watcherCalls)
        if (call.word == "ask click" && starts.size() < due.size()) {
            starts.push_back(due[starts.size()]);
            starts.back().ticks = call.ticks;
        }
    return starts;
}

static std::string UnitWord(unsigned unit)
{
    char text[16];
    std::snprintf(text, sizeof text, "unit 0x%x", unit);
    return text;
}

std::string SenderDeparture(const std::vector<Call>& calls, const std::vector<Start>& starts,
                            std::vector<int>& cyclesPerStart)
{
    cyclesPerStart.assign(starts.size(), 0);
    size_t at = 0;
    // Moves past the word due; true too at the end of the log.
    const auto expect = [&](const std::string& due) {
        if (at < calls.size() && calls[at].word != due)
            return false;
        at += at < calls.size();
        return true;
    };
    for (int cycle = 0; at < calls.size();) {
        if (calls[at].word == "sleep 10") {
            ++at;
            continue;
        }
        const std::string where = "cycle " + std::to_string(++cycle);
        const int64_t began = calls[at].ticks;
        if (starts.empty() || starts[0].ticks > began)
            return Departure(calls, at, "sleep 10", where + ", before any start");
        size_t start = 0;
        while (start + 1 < starts.size() && starts[start + 1].ticks < began)
            ++start;
        const std::u16string& text = starts[start].text;
        const std::string under = where + " of start " + std::to_string(start + 1);
        for (size_t unit = 0; unit < text.size() && at < calls.size() && calls[at].word != "Enter"; ++unit) {
            const std::string due = UnitWord(text[unit]);
            if (!expect(due))
                return Departure(calls, at, due, under + ", unit " + std::to_string(unit + 1));
            if (!expect("sleep 8"))
                return Departure(calls, at, "sleep 8", under + ", after unit " + std::to_string(unit + 1));
        }
        if (at == calls.size())
            break;
        if (calls[at].word != "Enter")
            return Departure(calls, at, "Enter", under + ", after its units");
        ++at;
        const std::string interval = "sleep " + std::to_string(starts[start].interval);
        if (!expect(interval))
            return Departure(calls, at, interval, under + ", after Enter");
        if (!expect("sleep 10"))
            return Departure(calls, at, "sleep 10", under + ", after the interval");
        ++cyclesPerStart[start];
    }
    return "";
}

std::wstring Typed(const std::vector<Call>& senderCalls)
{
    std::wstring typed;
    for (const Call& call : senderCalls) {
        if (call.word == "Enter")
            typed += L'\r';
        else if (call.word.compare(0, 5, "unit ") == 0)
            typed += static_cast<wchar_t>(NumberIn(call.word.substr(5)));
    }
    return typed;
}

WatchedWindows WatchedWindowsOf(const ProgramRun& run)
{
    const MainControls controls = MainControlsOf(run);
    return {WindowWord(run.main), WindowWord(controls.input), WindowWord(controls.speed), WindowWord(controls.status)};
}

std::string WatcherDeparture(const std::vector<Call>& calls, const WatchedWindows& windows, bool stateKnown)
{
    const std::vector<std::string> start = {"read text " + windows.input + " 1023", "read selection " + windows.speed,
                                            "ask click",                           "hide " + windows.input,
                                            "hide " + windows.speed,              "set text " + windows.status + " Running"};
    const std::vector<std::string> pause = {"show " + windows.input, "show " + windows.speed,
                                            "set text " + windows.status + " Paused"};
    size_t at = 0;
    // The word at `at` if it is one of the two, moving past it; "" at the end of the log.
    const auto either = [&](const char* one, const char* other) -> std::string {
        if (at >= calls.size())
            return "";
        const std::string word = calls[at].word;
        if (word != one && word != other)
            return "?";
        ++at;
        return word;
    };
    // Moves past the words due, or says where the first of them is missing.
    const auto inOrder = [&](const std::vector<std::string>& due, const std::string& where) -> std::string {
        for (const std::string& word : due) {
            if (at < calls.size() && calls[at].word != word)
                return Departure(calls, at, word, where);
            at += at < calls.size();
        }
        return "";
    };
    bool running = false;
    for (int pass = 1; at < calls.size(); ++pass) {
        const std::string where = "pass " + std::to_string(pass);
        std::string key = either("F5 down", "F5 up");
        if (key == "?")
            return Departure(calls, at, "F5 down\" or \"F5 up", where);
        std::string departure;
        if (key == "F5 down" && (stateKnown ? !running : at < calls.size() && calls[at].word == start[0])) {
            departure = inOrder(start, where + ", F5 down while paused: a start");
            running = true;
        }
        if (key == "F5 up" && (key = either("F4 down", "F4 up")) == "?")
            return Departure(calls, at, "F4 down\" or \"F4 up", where);
        if (key == "F4 down") {
            departure = inOrder(pause, where + ", F4 down: a pause");
            running = false;
        }
        if (!departure.empty())
            return departure;
        if ((key == "F5 down" || key == "F4 down") && either("sleep 200", "sleep 200") == "?")
            return Departure(calls, at, "sleep 200", where + (key == "F5 down" && running ? ", after F5" : ""));
        if (either("sleep 50", "sleep 50") == "?")
            return Departure(calls, at, "sleep 50", where);
    }
    return "";
}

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

// The program's MCI strings, a group for each click, and last, as the program ends, its "close
// mp3"; a string the recorder held counts as sent, with no answer.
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
            click.strings.push_back("held " + TextIn(call.fields.size() == 2 ? call.fields[1] : ""));
        else
            click.strings.push_back(asDue ? TextIn(call.fields[0]) : InFull(call));
        click.results.push_back(ResultOf(call));
        if (call.fields.size() == 6)
            click.returned = static_cast<int64_t>(NumberIn(call.fields[5]));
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

std::string ThreadName(const RecorderLog& log, DWORD thread)
{
    if (thread == log.guiThread)
        return "the GUI thread";
    if (thread == WatcherThread(log))
        return "the watcher";
    if (thread == SenderThread(log))
        return "the sender";
    return "";
}

}  // namespace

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
    const DWORD player = ClickThread(log);
    std::vector<const LoggedCall*> asks;
    for (const LoggedCall& call : log.calls)
        if (call.function == "SetEvent" && call.thread != player)
            asks.push_back(&call);
    return asks;
}

std::vector<int64_t> AskTicks(const RecorderLog& log)
{
    std::vector<int64_t> ticks;
    for (const LoggedCall* ask : Asks(log))
        ticks.push_back(ask->ticks);
    return ticks;
}

}  // namespace

ClickMark MarkClicks(const std::wstring& logPath)
{
    RecorderLog log;
    ReadRecorderLog(logPath, log);
    return {AskTicks(log).size(), ClicksPlayed(log).size()};
}

AskedClicks ClicksAfter(const std::wstring& logPath, const ClickMark& mark, size_t asks)
{
    const auto now = [&] {
        RecorderLog log;
        ReadRecorderLog(logPath, log);
        const std::vector<int64_t> asked = AskTicks(log);
        const std::vector<PlayedClick> clicks = ClicksPlayed(log);
        AskedClicks seen;
        seen.asks = asked.size() - std::min(mark.asks, asked.size());
        seen.clicks.assign(clicks.begin() + static_cast<long>(std::min(mark.clicks, clicks.size())), clicks.end());
        const std::vector<PlayedClick> groups = MciGroups(log);  // the end's close answers the end's wake
        seen.answered = seen.asks == 0 || (!groups.empty() && groups.back().ticks > asked.back());
        return seen;
    };
    AskedClicks seen;
    PumpUntil([&] { return (seen = now()).asks >= asks && seen.answered; }, SoundLimitMs);
    // A first open can take longer than the quiet: the last click is waited for until it is whole.
    const auto whole = [&] {
        RecorderLog log;
        ReadRecorderLog(logPath, log);
        const std::vector<PlayedClick> groups = MciGroups(log);
        return groups.empty() || !Awaited(groups.back());
    };
    PumpUntilStill([&] { return MciStringCount(logPath) + 1000000 * now().asks; }, whole, QuietMs, SoundLimitMs);
    return now();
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
    const DWORD player = ClickThread(log);
    if (player != 0 && !ThreadName(log, player).empty())
        faults.push_back("the click's strings come from " + ThreadName(log, player) + ", thread " +
                         std::to_string(player) + ", where a thread of the click's own is due");
    std::vector<uint64_t> events;
    for (const LoggedCall* ask : Asks(log))
        if (!ask->fields.empty() && std::find(events.begin(), events.end(), NumberIn(ask->fields[0])) == events.end())
            events.push_back(NumberIn(ask->fields[0]));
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

std::vector<std::string> OwnGdiObjects(const RecorderLog& log)
{
    static const char* const Makers[] = {"CreateSolidBrush",   "CreatePen",          "CreateFontIndirectW",
                                         "CreateCompatibleDC", "CreateRoundRectRgn", "LoadBitmapW"};
    std::vector<std::pair<uint64_t, std::string>> live;
    const auto forget = [&](uint64_t handle) {
        for (auto it = live.begin(); it != live.end(); ++it)
            if (it->first == handle) {
                live.erase(it);
                return;
            }
    };
    for (const LoggedCall& call : log.calls) {
        if (call.fields.empty())
            continue;
        const uint64_t last = NumberIn(call.fields.back());
        if (std::find(std::begin(Makers), std::end(Makers), call.function) != std::end(Makers) && last != 0)
            live.push_back({last, InFull(call)});
        else if ((call.function == "DeleteObject" || call.function == "DeleteDC") && call.fields.size() == 2 && last)
            forget(NumberIn(call.fields[0]));
        else if (call.function == "SetWindowRgn" && call.fields.size() == 4 && last)
            forget(NumberIn(call.fields[1]));
    }
    std::vector<std::string> calls;
    for (const auto& object : live)
        calls.push_back(object.second);
    return calls;
}

std::vector<int> KeysPolled(const RecorderLog& log)
{
    std::vector<int> keys;
    for (const LoggedCall& call : log.calls) {
        const int key = call.function == "GetAsyncKeyState" && !call.fields.empty()
                            ? static_cast<int>(NumberIn(call.fields[0]))
                            : -1;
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
    found.insert(found.end(), lookUps.begin(), lookUps.end());
    return found;
}

std::vector<std::string> ForbiddenImports(const RecorderLog& log)
{
    std::vector<std::string> found;
    for (const ImportedFunction& import : log.imports)
        for (const char* function : NeverImported)
            if (import.function == function)
                found.push_back(import.dll + "!" + import.function);
    return found;
}
