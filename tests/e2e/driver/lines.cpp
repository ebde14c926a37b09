// The rule of whole lines, said as the line that departs from it.
#include "lines.h"

#include <algorithm>
#include <cstdio>

// Typing is checked by comparing each line with the expected text and giving the first departure
// as a sentence, or "" when there is none. TypedDeparture splits what was typed into lines and
// hands them to LinesDeparture, so both speak in the same messages. WholeLines only counts exact
// copies and judges nothing.
static std::string Hex(wchar_t unit)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(unit));
    return text;
}

static std::string Units(size_t count)
{
    return std::to_string(count) + (count == 1 ? " unit" : " units");
}

std::string LinesDeparture(const std::wstring& text, const std::vector<std::wstring>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        const std::string which = "line " + std::to_string(i + 1) + " of " + std::to_string(lines.size());
        const size_t common = std::min(line.size(), text.size());
        // Content is compared before length, so a line that is both wrong and short is said to
        // differ: "Hellp" against "Hello, world!" departs at unit 5, not as cut.
        for (size_t unit = 0; unit < common; ++unit)
            if (line[unit] != text[unit])
                return which + ": differs from the text at unit " + std::to_string(unit + 1) + " (" + Hex(line[unit]) +
                       " where the text has " + Hex(text[unit]) + ")";
        if (line.size() > text.size())
            return which + " is longer than the text (" + Units(line.size()) + " where it has " +
                   std::to_string(text.size()) + ")";
        if (line.size() < text.size() && i + 1 < lines.size())
            return which + " is cut after " + std::to_string(line.size()) + " of the text's " + Units(text.size()) +
                   ", and only the last may be";
    }
    return "";
}

std::string TypedDeparture(const std::wstring& text, const std::wstring& typed)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Only text closed by a carriage return becomes a line. For "abc\rab" one line is collected
    // and start stops at 4, leaving 2 units over.
    for (size_t end; (end = typed.find(L'\r', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(typed.substr(start, end - start));
    const std::string departure = LinesDeparture(text, lines);
    if (departure.empty() && start < typed.size())
        return "the typing ends in the middle of line " + std::to_string(lines.size() + 1) + ", " +
               Units(typed.size() - start) + " into it";
    return departure;
}

size_t WholeLines(const std::wstring& text, const std::vector<std::wstring>& lines)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}
