// A peer: xdotool typing the same texts into the same target through the X server.
#include <windows.h>

#include <algorithm>

#include "driver/programs.h"
#include "driver/text.h"
#include "figures.h"
#include "measurements.h"
#include "target.h"

namespace {

const int lines = 10;

// The characters that arrived fewer times than they were sent, and those never sent.
std::string Difference(const std::wstring& text, const std::wstring& arrived)
{
    std::wstring missing, extra;
    const std::wstring sent = text + L"\r";
    for (wchar_t unit : sent)
        if (missing.find(unit) == std::wstring::npos &&
            std::count(arrived.begin(), arrived.end(), unit) < std::count(sent.begin(), sent.end(), unit) * lines)
            missing += unit;
    for (wchar_t unit : arrived)
        if (sent.find(unit) == std::wstring::npos && extra.find(unit) == std::wstring::npos)
            extra += unit;
    std::string difference;
    if (!missing.empty())
        difference += "; short of: " + Narrow(missing);
    if (!extra.empty())
        difference += "; not sent: " + Narrow(extra);
    return difference;
}

std::wstring Repeated(const std::wstring& text, int times)
{
    std::wstring all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Its pace is Enter to Enter over the keys sent in between, which holds when it drops some.
std::vector<double> MsPerKey(const std::wstring& text)
{
    std::vector<double> perKey;
    double lastEnter = -1;
    for (const Arrival& arrival : RecordedArrivals(Target()))
        if (arrival.unit == L'\r') {
            if (lastEnter >= 0)
                perKey.push_back((arrival.ms - lastEnter) / static_cast<double>(text.size() + 1));
            lastEnter = arrival.ms;
        }
    return perKey;
}

}  // namespace

// xdotool types each text ten times into the same target, each time followed by a carriage
// return, which it presses as Return (a newline would arrive as a line feed, not as Enter). Its
// --delay 16 gives the same 8 ms between keys: it halves the delay once for each key and once
// more for each of the key's press and release. It first gives the X focus to the target: Wine
// moves the X focus only when its own focus moves, so it may still be on a window that has gone.
// The end is seen from the target: every key arrived, or nothing for two seconds.
void MeasurePeer(const std::wstring& xdotool)
{
    const std::wstring command = L"\"" + xdotool + L"\"";
    for (const std::wstring& text : texts) {
        const std::string label = "xdotool, a key, lines of " + Units(text);
        if (xdotool.empty()) {
            Row("Peer", label, "ms", {}, 8, "its delay: 8 ms", "xdotool is not installed");
            continue;
        }
        ClearTarget(Target());
        FocusTarget(Target());
        if (!StartUnixProgram(command + L" search --name ^Target$ windowfocus --sync")) {
            Row("Peer", label, "ms", {}, 8, "its delay: 8 ms", "Wine could not start xdotool");
            continue;
        }
        PumpFinely(1000);
        StartUnixProgram(command + L" type --delay 16 \"" + Repeated(text + L"\r", lines) + L"\"");
        const size_t keys = (text.size() + 1) * lines;
        MsUntil([] { return !RecordedArrivals(Target()).empty(); }, 10000);
        WaitForQuiet(Target(), EndsAnywhere, 2000, keys, 120000);
        PumpFinely(300);
        const std::vector<double> perKey = MsPerKey(text);
        const std::wstring arrived = Arrived();
        const std::string note = arrived == Repeated(text + L"\r", lines)
                                     ? "exact: all " + std::to_string(keys) + " keys arrived as sent"
                                     : "not exact: " + std::to_string(keys) + " keys sent, " +
                                           std::to_string(arrived.size()) + " arrived" + Difference(text, arrived);
        Row("Peer", label, "ms", perKey, 8, "its delay: 8 ms", perKey.empty() ? "fewer than two Enters arrived" : note);
    }
}
