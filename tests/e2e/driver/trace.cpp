// What Wine traces of the program.
#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "limits.h"
#include "programs.h"
#include "pump.h"
#include "remote_windows.h"
#include "session.h"
#include "text.h"

std::string TraceChannel()
{
    if (SessionValue(TraceFileVariable).empty())
        return "none";
    return Narrow(SessionValue(TraceChannelVariable));
}

// Wine's gdi channel counts a process's live GDI objects at every allocation and release:
//   0120:trace:gdi:alloc_gdi_handle allocated NTGDI_OBJ_BRUSH 0x1100020 1/65536
// The lines of the program's GUI thread, which does all of its drawing, carry its thread id.
static bool ReadLiveCount(const std::string& line, const char* prefix, int& live)
{
    if (line.compare(0, std::strlen(prefix), prefix) != 0)
        return false;
    const size_t verb = line.find(" allocated ") != std::string::npos ? line.find(" allocated ") : line.find(" freed ");
    const size_t slash = line.rfind('/');
    if (verb == std::string::npos || slash == std::string::npos)
        return false;
    const size_t number = line.rfind(' ', slash) + 1;
    live = std::atoi(line.substr(number, slash - number).c_str());
    return true;
}

// The trace grows by megabytes a minute while a program draws, so it is read backwards from its
// last whole line, a chunk at a time, until a line of that thread turns up.
int LiveGdiObjects(const ProgramRun& run)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%04lx:trace:gdi:", static_cast<unsigned long>(run.process.dwThreadId));
    const std::wstring path = SessionValue(TraceFileVariable);
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size = {};
    GetFileSizeEx(handle, &size);
    int live = -1;
    std::string after;  // what follows the chunk just read, up to the end of its first line
    bool found = false;
    for (LONGLONG end = size.QuadPart; end > 0 && !found;) {
        const LONGLONG start = std::max<LONGLONG>(0, end - 262144);
        std::string text(static_cast<size_t>(end - start), '\0');
        LARGE_INTEGER at = {};
        at.QuadPart = start;
        DWORD read = 0;
        SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
        ReadFile(handle, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
        text.resize(read);
        text += after;
        // Lines that end in this text; the one the writer may be in the middle of is left out.
        size_t lineEnd = text.rfind('\n');
        while (lineEnd != std::string::npos && !found) {
            const size_t previous = lineEnd == 0 ? std::string::npos : text.rfind('\n', lineEnd - 1);
            const size_t lineStart = previous == std::string::npos ? 0 : previous + 1;
            if (previous == std::string::npos && start > 0)
                break;  // its start is in the chunk before
            found = ReadLiveCount(text.substr(lineStart, lineEnd - lineStart), prefix, live);
            lineEnd = previous;
        }
        const size_t firstEnd = text.find('\n');
        after = firstEnd == std::string::npos ? text : text.substr(0, firstEnd + 1);
        end = start;
    }
    CloseHandle(handle);
    return live;
}

int SettledGdiObjects(const ProgramRun& run)
{
    int count = LiveGdiObjects(run);
    const DWORD start = GetTickCount();
    for (int still = 0; still < 5 && GetTickCount() - start < SettleLimitMs; ++still) {
        PumpFor(100);
        const int now = LiveGdiObjects(run);
        if (now != count)
            still = -1;
        count = now;
    }
    return count;
}

std::string GdiDeparture(int live, int level, int popups, int perPopup)
{
    const int most = level + popups * perPopup;
    if (live == most || (perPopup > 0 && live >= level && live < most))
        return "";
    return std::to_string(live) + " GDI objects, where " + std::to_string(level) + " and " +
           std::to_string(perPopup) + " of Wine's own for each of " + std::to_string(popups) +
           " popups allow " + (perPopup > 0 ? std::to_string(level) + " to " : std::string()) + std::to_string(most);
}

// bare-popup shows and destroys as many popups as a WM_APP asks for, and then its title reads
// "Shown <all so far>".
static int BarePopupObjectsAfter(const ProgramRun& bare, HWND window, int more, int& shown)
{
    PostMessageW(window, WM_APP, static_cast<WPARAM>(more), 0);
    const std::wstring title = L"Shown " + std::to_wstring(shown += more);
    return PumpUntil([&] { return TextOf(window) == title; }, AnswerLimitMs) ? SettledGdiObjects(bare) : -1;
}

int WineObjectsPerPopup()
{
    ProgramRun bare;
    if (!StartBuildProgram(L"bare-popup.exe", L"", L"", bare.process))
        return -1;
    HWND window = nullptr;
    PumpUntil([&] { return (window = FindWindowW(L"BarePopupMain", nullptr)) != nullptr; }, StartLimitMs);
    // The first showing makes what is made once; ten more show what each costs.
    int shown = 0;
    const int first = window ? BarePopupObjectsAfter(bare, window, 1, shown) : -1;
    const int eleventh = first >= 0 ? BarePopupObjectsAfter(bare, window, 10, shown) : -1;
    StopProgram(bare);
    return eleventh >= 0 && (eleventh - first) % 10 == 0 ? (eleventh - first) / 10 : -1;
}
