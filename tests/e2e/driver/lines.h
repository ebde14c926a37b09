// The rule every start's typing keeps: whole lines of the text, the last of them possibly cut
// short by a pause. Portable, so that the host tests it too.
#pragma once

#include <string>
#include <vector>

// Where the lines depart from whole copies of the text, the last of which a pause may have cut
// after any unit, even before the first, or "" where they do not: no line may be longer than the
// text, none but the last shorter, and none differ from it. No lines at all keep the rule. Said as
// "line 3 of 7: differs from the text at unit 12 (0x41 where the text has 0x42)".
std::string LinesDeparture(const std::wstring& text, const std::vector<std::wstring>& lines);

// The same for what was typed, each Enter a carriage return: the lines it ends, and nothing after
// the last Enter, as the sender presses one after the unit a pause cuts at.
std::string TypedDeparture(const std::wstring& text, const std::wstring& typed);

// How many of the lines are the whole text.
size_t WholeLines(const std::wstring& text, const std::vector<std::wstring>& lines);
