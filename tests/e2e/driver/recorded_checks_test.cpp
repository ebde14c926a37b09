// The recorder's log read and held against the design on made-up logs: each case a few lines, as
// the recorder writes them, and what the reader or a check must say of them, "" where nothing.
#include "recorded_checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The GUI thread, and the threads it makes: the watcher, the sender and the click's thread.
const char* const Header = "recorder 3 process 100 bits 64 gui 1 frequency 1000\nready\n";
// In Start below, 0x11 has its text read and is then hidden, 0x12 is sent a message and hidden,
// and 0x13 is given "Running". The log lines of the cases must use these same handles, or the
// watcher's check sees calls on other windows.
const WatchedWindows Windows = {"0x10", "0x11", "0x12", "0x13"};

// Which function Checked puts a case's log through. Clicks and ClicksWithoutTheFile share one
// check and differ in whether the open is due to succeed.
enum class Check { Reader, Threads, Watcher, Sender, Clicks, ClicksWithoutTheFile, Gdi, Forbidden };

// One row of the table. The header comes last with a default, so a row names it just where the
// header itself is under test.
struct Case {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    Check check;
    std::vector<std::string> lines;  // each "<ticks> <thread> <function> <fields...>", after Header
    // Compared whole and exactly, so a change to the wording of a fault or to the order of faults
    // has to be made here too.
    std::string due;                 // what the check says, its faults joined by "; "
    const char* header = Header;
};

// GoogleTest prints a failing parameter through this operator, which it finds because it sits in
// the same namespace as Case. Without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// An empty list gives an empty text, which is how a case that expects no fault matches a check
// that returned none.
std::string Joined(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += (text.empty() ? "" : "; ") + fault;
    return text;
}

// The GUI thread makes the click's thread, the watcher and the sender, in that order.
const std::vector<std::string> MadeThreads = {
    "1 1 CreateThread 0x401000 0x0 0x0 0x80 4",
    "2 1 CreateThread 0x402000 0x0 0x0 0x84 2",
    "3 1 CreateThread 0x403000 0x0 0x0 0x88 3",
};

// Takes the first list by value, so shared lists such as MadeThreads and Start stay as they are
// for the next row. Calls may be nested to chain three lists, and the order given is the order in
// the log.
std::vector<std::string> Lines(std::vector<std::string> first, const std::vector<std::string>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The watcher's start and pause of the design, by lines of the log.
const std::vector<std::string> Start = {
    "10 2 GetAsyncKeyState 0x74 0x8000",
    "11 2 GetWindowTextW 0x11 1023 2",
    "12 2 SendMessageW 0x12 0x147 0x0 0x0 2",
    "13 2 SetEvent 0x90 1",
    "14 2 ShowWindow 0x11 0 1",
    "15 2 ShowWindow 0x12 0 1",
    "16 2 SetWindowTextW 0x13 \"Running\" 1",
    "17 2 Sleep 200",
    "18 2 Sleep 50",
};
// Follows Start in a log, hence ticks from 20. F5 is up, and F4 (0x73) answers 0x8001, whose
// 0x8000 bit means down; the low bit does not count. The windows come back before the text
// changes, and the 200 ms wait of the pause comes before the 50 ms that end a pass.
const std::vector<std::string> Pause = {
    "20 2 GetAsyncKeyState 0x74 0x0",
    "21 2 GetAsyncKeyState 0x73 0x8001",
    "22 2 ShowWindow 0x11 5 0",
    "23 2 ShowWindow 0x12 5 0",
    "24 2 SetWindowTextW 0x13 \"Paused\" 1",
    "25 2 Sleep 200",
    "26 2 Sleep 50",
};

// "ab" at 1000 ms, as the sender types it: each unit down and up in one SendInput, then 8 ms;
// Enter; the interval and 10 ms.
const char* const UnitA = "SendInput 2 40 2 0 100 1,0x0,0x61,0x4,0,0x0 1,0x0,0x61,0x6,0,0x0";
// The same form as UnitA with 0x62, "b": flag 0x4 marks a Unicode unit and 0x6 adds the key-up bit
// 0x2. Two different units let a case tell a wrong unit from a missing wait.
const char* const UnitB = "SendInput 2 40 2 0 100 1,0x0,0x62,0x4,0,0x0 1,0x0,0x62,0x6,0,0x0";
// Enter goes by its virtual key 0xd with flags 0x0 and 0x2, not as a Unicode unit, so the check
// can tell it from typed text.
const char* const Enter = "SendInput 2 40 2 0 100 1,0xd,0x0,0x0,0,0x0 1,0xd,0x0,0x2,0,0x0";
// Puts the call on thread 3, the sender in MadeThreads. The ticks place it against the start at
// tick 15 that Checked passes: 5 falls before any start, 20 and later fall under it.
std::string Sent(int ticks, const std::string& call)
{
    return std::to_string(ticks) + " 3 " + call;
}

const Case Cases[] = {
    // The reader.
    {"AWholeLogReads", Check::Reader, Lines(MadeThreads, {"4 2 Sleep 50"}), ""},
    {"NoHeaderFails", Check::Reader, {"4 2 Sleep 50"}, "it holds no header line (\"recorder <version> process ...\")",
     ""},
    {"AnotherVersionFailsSayingBoth", Check::Reader, {}, "it is of version 2, where this driver reads version 3",
     "recorder 2 process 100 bits 64 gui 1 frequency 1000\nready\n"},
    {"AnUnlistedCallFails", Check::Reader, {"4 2 Beep 440 100 1"},
     "line 3, Beep: a call that recorder_calls.h does not list"},
    {"AFieldTooManyFails", Check::Reader, {"4 2 Sleep 50 1"},
     "line 3, Sleep: 2 fields where recorder_calls.h names 1 (ms)"},
    {"AFieldTooFewFails", Check::Reader, {"4 3 SendInput 2 40 2 0"},
     "line 3, SendInput: 4 fields where recorder_calls.h names at least 5 (count size result error returned "
     "records...)"},
    {"SendInputWithoutRecordsReads", Check::Reader, {"4 3 SendInput 2 28 0 87 100"}, ""},

    // The program's threads.
    {"TheGuiThreadMakesTheThree", Check::Threads,
     Lines(MadeThreads, Lines(Start, {"30 3 Sleep 10", "31 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 0 32"})), ""},
    {"ACallFromAThreadNobodyMadeIsTold", Check::Threads, Lines(MadeThreads, {"30 9 Sleep 10"}),
     "thread 9 called Sleep, and it is neither the GUI thread nor one the program made"},
    {"AWorkerThatMakesAThreadIsTold", Check::Threads,
     Lines(MadeThreads, {"30 2 GetAsyncKeyState 0x74 0x0", "31 2 CreateThread 0x404000 0x0 0x0 0x8c 5"}),
     "the watcher made a thread, where only the GUI thread makes them; the program made 4 threads, where it makes "
     "three"},
    {"AWatcherThatSendsIsOneThreadWithTheSender", Check::Threads,
     Lines(MadeThreads, {"30 2 GetAsyncKeyState 0x74 0x0", "31 2 Sleep 10"}),
     "the watcher and the sender are one thread, 2, where each is a thread of its own"},
    {"AWatcherOnTheGuiThreadIsTold", Check::Threads, Lines(MadeThreads, {"30 1 GetAsyncKeyState 0x74 0x0"}),
     "the watcher is the GUI thread, where it is a thread of its own"},

    // The watcher.
    {"AStartThenAPause", Check::Watcher, Lines(Start, Pause), ""},
    {"F5HeldWhileSendingStartsNothing", Check::Watcher,
     Lines(Start, {"20 2 GetAsyncKeyState 0x74 0x8000", "21 2 Sleep 200", "22 2 Sleep 50"}), ""},
    {"ARunningShownBeforeTheHidesDeparts", Check::Watcher,
     {"10 2 GetAsyncKeyState 0x74 0x8000", "11 2 GetWindowTextW 0x11 1023 2", "12 2 SendMessageW 0x12 0x147 0x0 0x0 2",
      "13 2 SetEvent 0x90 1", "14 2 SetWindowTextW 0x13 \"Running\" 1", "15 2 ShowWindow 0x11 0 1"},
     "call 5: \"set text 0x13 Running\" where the design has \"hide 0x11\" (pass 1, F5 down while paused: a start)"},
    {"APauseWithoutItsWaitDeparts", Check::Watcher,
     Lines(Start, {"20 2 GetAsyncKeyState 0x74 0x0", "21 2 GetAsyncKeyState 0x73 0x8000", "22 2 ShowWindow 0x11 5 0",
                   "23 2 ShowWindow 0x12 5 0", "24 2 SetWindowTextW 0x13 \"Paused\" 1", "25 2 Sleep 50"}),
     "call 15: \"sleep 50\" where the design has \"sleep 200\" (pass 2)"},
    {"APassWithoutItsFiftyMsDeparts", Check::Watcher,
     {"10 2 GetAsyncKeyState 0x74 0x0", "11 2 GetAsyncKeyState 0x73 0x0", "12 2 GetAsyncKeyState 0x74 0x0"},
     "call 3: \"F5 up\" where the design has \"sleep 50\" (pass 1)"},

    // The sender, under the start above of "ab" at 1000 ms.
    {"IdleThenWholeCycles", Check::Sender,
     {Sent(5, "Sleep 10"), Sent(20, UnitA), Sent(21, "Sleep 8"), Sent(22, UnitB), Sent(23, "Sleep 8"), Sent(24, Enter),
      Sent(25, "Sleep 1000"), Sent(26, "Sleep 10"), Sent(27, UnitA)},
     ""},
    {"ACycleCutByAPauseAfterAUnit", Check::Sender,
     {Sent(20, UnitA), Sent(21, "Sleep 8"), Sent(22, Enter), Sent(23, "Sleep 1000"), Sent(24, "Sleep 10")}, ""},
    {"TypingBeforeAnyStartDeparts", Check::Sender, {Sent(5, UnitA)},
     "call 1: \"unit 0x61\" where the design has \"sleep 10\" (cycle 1, before any start)"},
    {"AUnitWithoutItsEightMsDeparts", Check::Sender, {Sent(20, UnitA), Sent(21, UnitB)},
     "call 2: \"unit 0x62\" where the design has \"sleep 8\" (cycle 1 of start 1, after unit 1)"},
    {"AnotherUnitThanTheTextsDeparts", Check::Sender, {Sent(20, UnitB)},
     "call 1: \"unit 0x62\" where the design has \"unit 0x61\" (cycle 1 of start 1, unit 1)"},
    {"EnterWithoutTheIntervalDeparts", Check::Sender,
     {Sent(20, UnitA), Sent(21, "Sleep 8"), Sent(22, UnitB), Sent(23, "Sleep 8"), Sent(24, Enter), Sent(25, "Sleep 10")},
     "call 6: \"sleep 10\" where the design has \"sleep 1000\" (cycle 1 of start 1, after Enter)"},
    {"AKeystrokeOfAnotherFormIsNoUnit", Check::Sender,
     {Sent(20, "SendInput 1 40 1 0 100 1,0x0,0x61,0x4,0,0x0")},
     "call 1: \"SendInput 1 40 1 0 100 1,0x0,0x61,0x4,0,0x0\" where the design has \"unit 0x61\" (cycle 1 of start "
     "1, unit 1)"},

    // The clicks, from the click's thread, with the file and a sound device in place.
    {"AFirstClickOpensThenLaterOnesPlayThenTheEndCloses", Check::Clicks,
     Lines(MadeThreads,
           {"10 2 SetEvent 0x90 1", "11 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 263 12",
            "12 4 mciSendStringA \"open \\\"button.mp3\\\" alias mp3\" 0x0 0 0x0 0 13",
            "13 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 0 14", "20 1 SetEvent 0x90 1",
            "21 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 0 22", "30 4 mciSendStringA \"close mp3\" 0x0 0 0x0 0 31",
            "31 4 SetEvent 0x94 1"}),
     ""},
    {"AClickFromTheGuiThreadIsTold", Check::Clicks,
     Lines(MadeThreads, {"11 1 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 263 12",
                         "12 1 mciSendStringA \"open \\\"button.mp3\\\" alias mp3\" 0x0 0 0x0 0 13",
                         "13 1 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 0 14"}),
     "the click's strings come from the GUI thread, thread 1, where a thread of the click's own is due"},
    {"AnOpenThatFailsWithTheFileInPlaceIsTold", Check::Clicks,
     {"11 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 263 12",
      "12 4 mciSendStringA \"open \\\"button.mp3\\\" alias mp3\" 0x0 0 0x0 275 13"},
     "click 1, \"open \"button.mp3\" alias mp3\": 275 where 0 is due"},
    {"AnOpenThatFailsWithoutTheFileIsNoFault", Check::ClicksWithoutTheFile,
     {"11 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 263 12",
      "12 4 mciSendStringA \"open \\\"button.mp3\\\" alias mp3\" 0x0 0 0x0 275 13",
      "20 4 mciSendStringA \"close mp3\" 0x0 0 0x0 263 21"},
     ""},
    {"AStopBeforeThePlayIsNoClickOfTheDesign", Check::Clicks,
     {"11 4 mciSendStringA \"stop mp3\" 0x0 0 0x0 0 12", "12 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 0 13"},
     "click 1 sent \"mciSendStringA \"stop mp3\" 0x0 0 0x0 0 12\" 0 from thread 4 where a click's strings are due: "
     "\"play mp3 from 0\", and where it fails the open and, where that answers 0, the play again; click 2, \"play mp3 "
     "from 0\": 0 where it has no device to act on"},
    {"AStringAfterTheCloseIsTold", Check::Clicks,
     {"30 4 mciSendStringA \"close mp3\" 0x0 0 0x0 263 31", "32 4 mciSendStringA \"play mp3 from 0\" 0x0 0 0x0 263 33"},
     "strings came after the close that lets the device go: \"play mp3 from 0\" 263 from thread 4"},
    {"AsksOnTwoEventsAreTold", Check::Clicks, {"10 2 SetEvent 0x90 1", "11 1 SetEvent 0x98 1"},
     "the asks for a click set 2 events, where one is due"},
    {"AStringHeldForGoodEndsTheChecks", Check::Clicks,
     {"11 4 Held mciSendStringA \"play mp3 from 0\""}, ""},

    // The GDI objects made and freed.
    {"EachObjectFreedOrHandedOver", Check::Gdi,
     {"10 1 CreateSolidBrush 0xff 0x500", "11 1 DeleteObject 0x500 1", "12 1 CreateCompatibleDC 0x0 0x510",
      "13 1 DeleteDC 0x510 1", "14 1 CreateRoundRectRgn 0 0 80 30 12 12 0x520", "15 1 SetWindowRgn 0x10 0x520 1 1",
      "16 1 CreateFontIndirectW null null 0x0"},
     ""},
    {"ObjectsLeftAreToldInTheOrderMade", Check::Gdi,
     {"10 1 CreatePen 0 1 0xff 0x530", "11 1 CreateSolidBrush 0xff 0x500", "12 1 DeleteObject 0x500 0",
      "13 1 LoadBitmapW 0x400000 101 0x540", "14 1 DeleteObject 0x540 1"},
     "CreatePen 0 1 0xff 0x530; CreateSolidBrush 0xff 0x500"},

    // The calls the design never makes.
    {"NoForbiddenCall", Check::Forbidden, Lines(MadeThreads, Start), ""},
    {"TimerHotKeyHookAndLookUpsAreTold", Check::Forbidden,
     {"10 1 timeBeginPeriod 1 0", "11 1 RegisterHotKey 0x10 1 0x0 0x74 1",
      "12 1 SetWindowsHookExW 13 0x401000 0x0 0 0x600", "13 1 LoadLibraryW \"user32.dll\" 0x7000",
      "14 1 GetProcAddress \"C:\\\\windows\\\\system32\\\\user32.dll\" \"GetAsyncKeyState\" 0x7010"},
     "timeBeginPeriod 1 0; RegisterHotKey 0x10 1 0x0 0x74 1; SetWindowsHookExW 13 0x401000 0x0 0 0x600; LoadLibraryW "
     "\"user32.dll\" 0x7000; GetProcAddress \"C:\\\\windows\\\\system32\\\\user32.dll\" \"GetAsyncKeyState\" 0x7010"},
};

// Holds no state of its own: Checked builds and parses a fresh log for each case, so no case
// depends on another.
class RecordedChecks : public testing::TestWithParam<Case> {};

// Builds the log text, reads it, and turns the answer of the chosen check into one string to
// compare. Checks that return lists go through Joined; the watcher's and the sender's return their
// first departure as text already.
std::string Checked(const Case& c)
{
    std::string text = c.header;
    // The newline is needed after the last line as well, since the reader leaves out a line that
    // has none and the case would lose its final call.
    for (const std::string& line : c.lines)
        text += line + "\n";
    RecorderLog log;
    std::string why;
    const bool read = ParseRecorderLog(text, log, &why);
    // The reader's cases end here, as the text under test is the reader's own reason for failing.
    if (c.check == Check::Reader)
        return read ? "" : why;
    // A mistyped log in any other case shows up as this text. Were the failure passed over, a case
    // that expects no fault could pass on a log that was not read.
    if (!read)
        return "unread: " + why;
    switch (c.check) {
    case Check::Threads:
        return Joined(ThreadFaults(log));
    case Check::Watcher:
        // The watcher's cases hold no CreateThread lines, so its thread has to be found from the
        // calls it makes, and the same goes for the sender below.
        return WatcherDeparture(CallsOf(log, WatcherThread(log)), Windows);
    case Check::Sender: {
        // The call needs this argument, but the cases judge the returned text alone and nothing
        // here reads it.
        std::vector<int> cycles;
        // One start at tick 15, with an interval of 1000 ms and the text "ab". That is why the
        // cases expect unit 0x61, then 0x62, and "sleep 1000" after Enter.
        return SenderDeparture(CallsOf(log, SenderThread(log)), {{15, 1000, u"ab"}}, cycles);
    }
    case Check::Clicks:
        // With true, an open that answers other than 0 is a fault: the 275 in
        // AnOpenThatFailsWithTheFileInPlaceIsTold is reported as "275 where 0 is due".
        return Joined(ClickFaults(log, true));
    case Check::ClicksWithoutTheFile:
        // With false, the same 275 is accepted and no device counts as open. The later close that
        // answers 263 is then right too, since it has nothing to close.
        return Joined(ClickFaults(log, false));
    case Check::Gdi:
        // The result lists the calls whose objects were left over. By the cases, a DeleteObject
        // that answers 0 frees nothing, a region given to SetWindowRgn is handed over, and a
        // creation that answered 0x0 made no object.
        return Joined(OwnGdiObjects(log));
    case Check::Forbidden:
        return Joined(ForbiddenCalls(log));
    case Check::Reader:
        // Reader has already returned above. It is listed so that the switch names each value of
        // Check and needs no default, which lets a compiler warn when a new value is added but not
        // handled.
        break;
    }
    return "";
}

TEST_P(RecordedChecks, SayWhatTheyMust)
{
    EXPECT_EQ(Checked(GetParam()), GetParam().due);
}

// The lambda names each test after its row, as in
// Logs/RecordedChecks.SayWhatTheyMust/AWholeLogReads, where GoogleTest would otherwise number them
// and the numbers would shift when a row is added.
INSTANTIATE_TEST_SUITE_P(Logs, RecordedChecks, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A line still being written, with no newline yet, is left out; strings read whole.
TEST(RecorderLog, LeavesOutALineStillBeingWrittenAndReadsStringsWhole)
{
    RecorderLog log;
    // The second line lacks its field as well as its newline. If it were parsed, the reading would
    // fail for a missing field, so success here shows that it was skipped.
    ASSERT_TRUE(ParseRecorderLog(std::string(Header) +
                                     "4 1 SetWindowTextW 0x13 \"a \\\"b\\\" \\\\ \\u00e9\\ud83d\\ude00\" 1\n5 2 Sleep",
                                 log));
    // An ASSERT, because the lines below index calls[0] and must not run on an empty list.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].Text("text"), "a \"b\" \\ \xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(log.calls[0].Number("window"), 0x13u);
    EXPECT_EQ(log.guiThread, 1u);
    EXPECT_EQ(log.bits, 64);
}

// A check that asks for a field the function has not is a fault of the check's, and stops it.
TEST(RecorderLogDeathTest, AFieldTheFunctionHasNotEndsTheCheck)
{
    RecorderLog log;
    ASSERT_TRUE(ParseRecorderLog(std::string(Header) + "4 2 Sleep 50\n", log));
    // The statement runs in a child process, so its end does not stop the other tests. The text is
    // matched as a pattern against what the child wrote to standard error.
    EXPECT_DEATH(log.calls[0].Field("result"), "a check asks Sleep for a field \"result\"");
}

}  // namespace
