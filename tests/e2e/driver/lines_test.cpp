// The rule of whole lines on made-up lines: what keeps it, and what each departure says.
#include "lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A table of line lists is run through LinesDeparture against one text and the whole message is
// compared, so the wording, the numbering from one and the order of the checks are all pinned
// here. Separate tests cover the count of whole lines, an empty text and typing split at carriage
// returns. A changed message in the code under test needs the same change in these strings.
const std::wstring Text = L"Hello, world!";  // 13 units

struct Case {
    const char* name;
    std::vector<std::wstring> lines;
    std::string departure;  // "" where the lines keep the rule
};

// GoogleTest finds this by the argument's type, so a failing case is shown by its name instead of
// its raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// These are built from Text at start-up, which works because Text is defined above them in the
// same file.
const Case Cases[] = {
    {"NoLines", {}, ""},
    {"OneWholeLine", {Text}, ""},
    {"WholeLines", {Text, Text, Text}, ""},
    {"LastCutShort", {Text, Text, L"Hello"}, ""},
    {"LastCutBeforeItsFirstUnit", {Text, Text, L""}, ""},
    {"OnlyACutLine", {L"Hel"}, ""},
    {"OneUnitChangedInAMiddleLine",
     {Text, Text, L"Hello, wOrld!", Text, Text, Text, Text},
     "line 3 of 7: differs from the text at unit 9 (0x4F where the text has 0x6F)"},
    {"AFirstLineOfAnotherText",
     {L"Jello, world!", Text},
     "line 1 of 2: differs from the text at unit 1 (0x4A where the text has 0x48)"},
    {"LastLineTooLong",
     {Text, Text, Text, Text, Text + L"!"},
     "line 5 of 5 is longer than the text (14 units where it has 13)"},
    {"AMiddleLineTooLong",
     {Text, Text + L"\t", Text},
     "line 2 of 3 is longer than the text (14 units where it has 13)"},
    {"ACutLineBeforeTheLast",
     {Text, L"Hello", Text},
     "line 2 of 3 is cut after 5 of the text's 13 units, and only the last may be"},
    {"AnEmptyLineBeforeTheLast",
     {L"", Text},
     "line 1 of 2 is cut after 0 of the text's 13 units, and only the last may be"},
    {"TwoCutLines",
     {Text, L"Hel", L"He"},
     "line 2 of 3 is cut after 3 of the text's 13 units, and only the last may be"},
    {"ACutLineThatGoesAstray",
     {Text, L"Hellp"},
     "line 2 of 2: differs from the text at unit 5 (0x70 where the text has 0x6F)"},
};

class Lines : public testing::TestWithParam<Case> {};

TEST_P(Lines, DepartureSaysWhichLineAndHow)
{
    EXPECT_EQ(LinesDeparture(Text, GetParam().lines), GetParam().departure);
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, Lines, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Lines, WholeOnesAreCountedAndCutOnesAreNot)
{
    EXPECT_EQ(WholeLines(Text, {}), 0u);
    // A line counts only when it equals the text: the cut "Hello" and the line with one unit too
    // many are both passed over, which leaves 2.
    EXPECT_EQ(WholeLines(Text, {Text, Text, L"Hello", Text + L"!"}), 2u);
}

// An empty text: every line is empty, and a cut line too.
TEST(Lines, OfAnEmptyTextAreEmpty)
{
    EXPECT_EQ(LinesDeparture(L"", {L"", L"", L""}), "");
    EXPECT_EQ(LinesDeparture(L"", {L"", L"x"}), "line 2 of 2 is longer than the text (1 unit where it has 0)");
    EXPECT_EQ(LinesDeparture(L"x", {L"", L"x"}), "line 1 of 2 is cut after 0 of the text's 1 unit, and only the last may be");
}

// What was typed, Enter as a carriage return: the same rule, and nothing after the last Enter.
TEST(Lines, TypedKeepTheRuleOnlyWhenTheTypingEndsWithEnter)
{
    EXPECT_EQ(TypedDeparture(L"abc", L""), "");
    EXPECT_EQ(TypedDeparture(L"abc", L"abc\rabc\rab\r"), "");
    // The second Enter closes an empty line, which passes as a last line cut before its first
    // unit.
    EXPECT_EQ(TypedDeparture(L"abc", L"abc\r\r"), "");
    EXPECT_EQ(TypedDeparture(L"abc", L"abc\rab"), "the typing ends in the middle of line 2, 2 units into it");
    // Here "ab" is followed by another line, so it is no longer the last and may not be short.
    EXPECT_EQ(TypedDeparture(L"abc", L"abc\rab\rabc\r"),
              "line 2 of 3 is cut after 2 of the text's 3 units, and only the last may be");
    EXPECT_EQ(TypedDeparture(L"abc", L"abc\rabd\r"),
              "line 2 of 2: differs from the text at unit 3 (0x64 where the text has 0x63)");
}

}  // namespace
