// Reading and changing another process's windows.
#include "remote_windows.h"

#include "limits.h"
#include "pump.h"

// Finds another process's windows and reads, changes and times them from the driver. Searches go
// through EnumWindows with MatchWindow as the filter. Messages that need the program's answer go
// through SendToProgram, whose time limit turns a hung program into NoAnswer; that value is
// negative so that TextOf can tell it from a length. Places are compared and printed as RectText
// writes them. WindowProbe works apart from these, on a thread of its own, and LongestWait reads
// its answers once Stop has joined that thread.
static const LRESULT NoAnswer = -1000;

std::vector<HWND> ChildrenInOrder(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// EnumWindows hands its callback a single LPARAM, so what is sought and what was found travel
// together behind one pointer.
struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    std::vector<HWND> found;
};

// A processId of 0 matches every process's windows, shown or not.
static BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const bool anyProcess = search->processId == 0;
    if ((anyProcess || (processId == search->processId && IsWindowVisible(window))) &&
        ClassOf(window) == search->className)
        search->found.push_back(window);
    // TRUE keeps the enumeration going, so every match is collected and not just the first.
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD processId, const wchar_t* className)
{
    WindowSearch search = {processId, className, {}};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> WindowsOfClass(const wchar_t* className)
{
    return VisibleWindowsOf(0, className);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

// SMTO_BLOCK keeps this thread from taking other sent messages while it waits. The answer comes
// back through result, since the call's own return value only tells whether there was one.
LRESULT SendToProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK, SendLimitMs, &result))
        return NoAnswer;
    return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window)
{
    const LRESULT length = SendToProgram(window, WM_GETTEXTLENGTH, 0, 0);
    if (length < 0)
        return L"(no answer)";
    // One more than the length, for the terminator WM_GETTEXT writes: "Start" gives 5, a buffer of
    // 6 and 5 copied, and the resize below then drops the terminator.
    std::wstring text(length + 1, L'\0');
    const LRESULT copied = SendToProgram(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied < 0 ? 0 : copied);
    return text;
}

void SetTextOf(HWND window, const std::wstring& text)
{
    SendToProgram(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

RECT RectInParentClient(HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    // Two points, the rectangle's corners, go from screen to parent coordinates: with the parent's
    // client area at (100, 200), a child at (110, 220)-(160, 240) becomes (10, 20)-(60, 40).
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT WindowRect(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

std::string RectText(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

std::string PlaceText(int left, int top, int width, int height)
{
    return RectText(RECT{left, top, left + width, top + height});
}

std::string PlaceWithin(HWND window, int left, int top, int width, int height)
{
    return ReadUntilEqual([&] { return RectText(WindowRect(window)); }, PlaceText(left, top, width, height),
                          AnswerLimitMs);
}

std::wstring WindowName(HWND window)
{
    if (!window)
        return L"none";
    wchar_t title[256] = L"";
    GetWindowTextW(window, title, 256);
    return ClassOf(window) + L" \"" + title + L"\"";
}

std::wstring OwnerName(HWND window)
{
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(window, &processId);
    std::wstring name = L"thread " + std::to_wstring(threadId) + L" of process " + std::to_wstring(processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    wchar_t path[MAX_PATH] = L"";
    DWORD length = MAX_PATH;
    if (process && QueryFullProcessImageNameW(process, 0, path, &length)) {
        const std::wstring image(path, length);
        // With no separator find_last_of gives npos, and npos + 1 is 0, so the whole path is then
        // the name.
        name += L" (" + image.substr(image.find_last_of(L"\\/") + 1) + L")";
    }
    if (process)
        CloseHandle(process);
    return name;
}

RECT ScreenRectOf(HWND window)
{
    RECT rect;
    if (!GetClientRect(window, &rect))
        return RECT{};
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT PointOnScreen(HWND window, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}

// The thread member is declared last, so answers, timedOut and done exist before the loop first
// uses them. A probe that times out is still added to answers, with the time it waited.
WindowProbe::WindowProbe(HWND window)
    : thread([this, window] {
          for (LPARAM count = 1; !done.load(); ++count) {
              const double sent = NowMs();
              DWORD_PTR result = 0;
              if (!SendMessageTimeoutW(window, WM_NULL, 0, count, SMTO_NORMAL, SendLimitMs, &result))
                  ++timedOut;
              answers.push_back({sent, NowMs() - sent});
              Sleep(ProbeGapMs);
          }
      })
{
}

WindowProbe::~WindowProbe()
{
    Stop();
}

void WindowProbe::Stop()
{
    // The loop looks at done only between probes, so the join can last one send and one gap. A
    // second call finds nothing to join, which lets the destructor follow an explicit Stop.
    done.store(true);
    if (thread.joinable())
        thread.join();
}

double LongestWait(const WindowProbe& probe, double fromMs, double untilMs)
{
    double longest = -1;
    for (const WindowProbe::Answer& answer : probe.answers)
        if (answer.sentMs >= fromMs && answer.sentMs <= untilMs && answer.waitMs > longest)
            longest = answer.waitMs;
    return longest;
}
