// What is typed, and the target window where it arrives.
#include "target.h"

#include <algorithm>

std::string Units(const std::wstring& text)
{
    // Zero takes the plural too: an empty text gives "0 units".
    return std::to_string(text.size()) + (text.size() == 1 ? " unit" : " units");
}

TypingTarget& Target()
{
    static TypingTarget target(NoEditor, 720, 100, L"Target");
    return target;
}

std::wstring Arrived()
{
    std::wstring text;
    for (const Arrival& arrival : RecordedArrivals(Target()))
        text += arrival.unit;
    return text;
}

// `from` is an index into the whole log, Enters included, so take it from the log's size, not from
// an earlier count returned here.
size_t UnitsSince(size_t from)
{
    const std::vector<Arrival>& arrivals = RecordedArrivals(Target());
    size_t units = 0;
    // Each comparison adds 0 or 1: from 1 over 'a', '\r', 'b' gives 1. A start at or past the end
    // gives 0.
    for (size_t i = from; i < arrivals.size(); ++i)
        units += arrivals[i].unit != L'\r';
    return units;
}

size_t Enters()
{
    const std::vector<Arrival>& arrivals = RecordedArrivals(Target());
    return static_cast<size_t>(
        std::count_if(arrivals.begin(), arrivals.end(), [](const Arrival& arrival) { return arrival.unit == L'\r'; }));
}
