// What the checks of the recorded calls share: a call in full, the click's strings, and the
// values of Windows that the log holds, as numbers, so that the checks build on the host too
// (recorded_calls.cpp holds them to <windows.h>).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "recorder_log.h"

namespace win32 {
constexpr unsigned InputKeyboard = 1;
constexpr unsigned KeyUp = 0x2;
constexpr unsigned Unicode = 0x4;
constexpr unsigned VkReturn = 0x0d;
constexpr unsigned VkF4 = 0x73;
constexpr unsigned VkF5 = 0x74;
constexpr unsigned TmeLeave = 0x2;
constexpr unsigned CbGetCurSel = 0x147;
constexpr unsigned SwHide = 0;
constexpr unsigned SwShow = 5;
constexpr unsigned WmNull = 0;
constexpr unsigned WmMouseLeave = 0x2a3;
}  // namespace win32

inline const char* const PlayString = "play mp3 from 0";
inline const char* const OpenString = "open \"button.mp3\" alias mp3";
inline const char* const CloseString = "close mp3";

// "unit 0x61": a keystroke of the text's, as the words name it.
inline std::string UnitWord(unsigned unit)
{
    char text[16];
    std::snprintf(text, sizeof text, "unit 0x%x", unit);
    return text;
}

// "SendInput 2 40 2 0 ...": the function and its fields as written.
inline std::string InFull(const LoggedCall& call)
{
    std::string text = call.function;
    for (const std::string& field : call.fields)
        text += " " + field;
    return text;
}

// A string of the click's, sent by mciSendStringA with no return buffer and no callback.
inline bool IsClickString(const LoggedCall& call, const char* command)
{
    return call.function == "mciSendStringA" && call.Text("command") == command && call.Number("buffer") == 0 &&
           call.Number("length") == 0 && call.Number("callback") == 0;
}

// A string sent to MCI, or one the recorder held on its way there.
inline bool IsMci(const LoggedCall& call)
{
    return call.function == "mciSendStringA" || call.function == "mciSendStringW" || call.function == "Held";
}

// MCI's answer to a string; ~0 for one the recorder held, which has none.
inline unsigned ResultOf(const LoggedCall& call)
{
    return call.function == "Held" ? ~0u : static_cast<unsigned>(call.Number("result"));
}
