// The watcher's passes and the sender's cycles, held against the design's.
#include "recorded_basics.h"
#include "recorded_checks.h"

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

