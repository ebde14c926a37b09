// One thread's calls as the short words that the checks hold against the design.
#include <algorithm>
#include <cstdio>

#include "recorded_basics.h"
#include "recorded_checks.h"

namespace {

// A SendInput record as the recorder writes it: type,wVk,wScan,dwFlags,time,dwExtraInfo.
std::string Record(unsigned vk, unsigned scan, unsigned flags)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u,0x%x,0x%x,0x%x,0,0x0", win32::InputKeyboard, vk, scan, flags);
    return text;
}

// "unit 0x61" or "Enter" for the design's keystrokes, "" for any other SendInput.
std::string Keystroke(const LoggedCall& call, int inputSize)
{
    const std::vector<std::string> records = call.Rest("records");
    if (call.Number("count") != 2 || call.Number("size") != static_cast<uint64_t>(inputSize) || records.size() != 2)
        return "";
    if (records[0] == Record(win32::VkReturn, 0, 0) && records[1] == Record(win32::VkReturn, 0, win32::KeyUp))
        return "Enter";
    const size_t scanAt = records[0].find(',', records[0].find(',') + 1) + 1;  // the third of the record's words
    const unsigned unit =
        static_cast<unsigned>(NumberIn(records[0].substr(scanAt, records[0].find(',', scanAt) - scanAt)));
    if (records[0] != Record(0, unit, win32::Unicode) || records[1] != Record(0, unit, win32::Unicode | win32::KeyUp))
        return "";
    return UnitWord(unit);
}

std::string WindowOf(const LoggedCall& call)
{
    return HandleWord(call.Number("window"));
}

// The window calls, by what they do to which window.
std::string WindowCallWord(const LoggedCall& call)
{
    const std::string& f = call.function;
    if (f == "EnableWindow")
        return (call.Number("enable") ? "enable " : "disable ") + WindowOf(call);
    if (f == "DestroyWindow")
        return "destroy " + WindowOf(call);
    if (f == "SetForegroundWindow")
        return "foreground " + WindowOf(call);
    if (f == "TrackMouseEvent" && call.Number("flags") == win32::TmeLeave)
        return "track leave " + WindowOf(call);
    if (f == "InvalidateRect" && call.Number("rectangle") == 0 && call.Number("erase") != 0)
        return "invalidate " + WindowOf(call);
    if (f == "PostMessageW")
        return "post " + call.Field("message") + " " + WindowOf(call);
    if (f == "IsWindow")
        return "is window " + WindowOf(call);
    if (f == "GetWindowTextW")
        return "read text " + WindowOf(call) + " " + call.Field("capacity");
    if (f == "SendMessageW") {
        if (call.Number("message") == win32::CbGetCurSel && call.Number("wparam") == 0 && call.Number("lparam") == 0)
            return "read selection " + WindowOf(call);
        return "send " + call.Field("message") + " " + WindowOf(call);
    }
    if (f == "ShowWindow" && (call.Number("command") == win32::SwHide || call.Number("command") == win32::SwShow))
        return (call.Number("command") == win32::SwHide ? "hide " : "show ") + WindowOf(call);
    if (f == "SetWindowTextW")
        return "set text " + WindowOf(call) + " " + call.Text("text");
    if (f == "Delivered" && call.Number("message") == win32::WmMouseLeave)
        return "leave delivered " + WindowOf(call);
    if (f == "Handled" && call.Number("message") == win32::WmNull)
        return "answered " + WindowOf(call) + " " + call.Field("lparam");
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
    if (call.function == "Sleep")
        return "sleep " + call.Field("ms");
    if (call.function == "SetEvent")
        return clickThread ? "device let go" : "ask click";
    if (IsClickString(call, CloseString))
        return "close sound";
    if (call.function == "Held")
        return "held " + call.Text("command");
    if (call.function == "GetAsyncKeyState") {
        const uint64_t key = call.Number("key");
        const char* name = key == win32::VkF5 ? "F5" : key == win32::VkF4 ? "F4" : nullptr;
        if (name)
            return std::string(name) + ((call.Number("state") & 0x8000) ? " down" : " up");
    }
    return InFull(call);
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

}  // namespace

std::string HandleWord(uint64_t handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(handle));
    return text;
}

std::vector<Call> CallsOf(const RecorderLog& log, uint32_t thread)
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

std::string Departure(const std::vector<Call>& calls, size_t at, const std::string& due, const std::string& where)
{
    const std::string seen = at < calls.size() ? "\"" + calls[at].word + "\"" : "the end of the log";
    return "call " + std::to_string(at + 1) + ": " + seen + " where the design has \"" + due + "\" (" + where + ")";
}

std::vector<std::string> MciStringsOf(const RecorderLog& log)
{
    std::vector<std::string> strings;
    for (const LoggedCall& call : log.calls) {
        if (call.function != "mciSendStringA" && call.function != "mciSendStringW")
            continue;
        const bool reply = call.Number("buffer") != 0 || call.Number("length") != 0 || call.Number("callback") != 0;
        strings.push_back(call.Text("command") + (reply ? " (with a reply)" : ""));
    }
    return strings;
}
