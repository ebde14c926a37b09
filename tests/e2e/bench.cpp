// The end-to-end bench's helpers: the program's process, its windows, input, pixels, traces.
#include "bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <sstream>

// Drives the program under test from outside, as a user and an observer would. StartProgram fills
// a ProgramRun with the process and its main window, the other helpers find windows, send messages
// and read the trace through that record, and StopProgram clears it. Waits go through PumpFor, so
// the bench's own windows keep handling messages while the program works. Pixels come back as a
// Capture, whether taken from the screen or drawn in memory, so the two can be compared. The
// folder of the programs, the artefacts folder and the trace file are named by environment
// variables.
static std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2] = L"";
    GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return value;
}

// The programs started and not yet stopped, so that a test that times out can end them.
static std::vector<HANDLE> runningPrograms;

void EndProgramsAfterATimeout()
{
    // The screenshot comes first, while the windows of the stuck programs are still on screen.
    SaveArtifact(CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}),
                 "timed-out-test");
    // The handles here are still open, because ForgetProgram takes a handle off the list before
    // closing it.
    for (HANDLE process : runningPrograms)
        TerminateProcess(process, 1);
}

// The folder of the programs, as a Windows path.
static std::wstring BuildDir()
{
    return EnvironmentValue(L"TAPWELL_DIR");
}

// Carries the wanted process id into the EnumWindows callback and the window found back out, by
// way of the LPARAM.
struct FindMainWindow {
    DWORD processId;
    HWND found;
};

static BOOL CALLBACK MatchMainWindow(HWND window, LPARAM parameter)
{
    FindMainWindow* search = reinterpret_cast<FindMainWindow*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // The process id keeps apart several copies running at once, and the visibility test makes
    // StartProgram wait until the window is really shown.
    if (processId == search->processId && ClassOf(window) == L"TapwellGUI" && IsWindowVisible(window)) {
        search->found = window;
        // FALSE ends the enumeration at the first match. EnumWindows then returns FALSE too, so
        // MainWindowOf looks at found and not at that result.
        return FALSE;
    }
    return TRUE;
}

static HWND MainWindowOf(DWORD processId)
{
    FindMainWindow search = {processId, nullptr};
    EnumWindows(MatchMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring BuildPath(const std::wstring& name)
{
    return BuildDir() + L"\\" + name;
}

// On success the caller owns both handles in process and hands them back through ForgetProgram. On
// failure nothing is added to runningPrograms.
bool StartBuildProgram(const std::wstring& name, const std::wstring& arguments, const std::wstring& workingDir,
                       PROCESS_INFORMATION& process)
{
    const std::wstring path = BuildPath(name);
    // The path is quoted so that blanks in it don't split it into arguments. The string is not
    // const because CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    const std::wstring folder = BuildPath(workingDir);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return false;
    runningPrograms.push_back(process.hProcess);
    return true;
}

void ForgetProgram(PROCESS_INFORMATION& process)
{
    // The handle leaves the list before it is closed: Windows can reuse a closed handle's value,
    // and EndProgramsAfterATimeout would then act on something else.
    runningPrograms.erase(std::remove(runningPrograms.begin(), runningPrograms.end(), process.hProcess),
                          runningPrograms.end());
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // A null hProcess is how WaitForExit and StopProgram recognise that there is no program.
    process = PROCESS_INFORMATION();
}

// False means either that the process did not start or that no main window appeared within 20 s.
// In the second case the process still runs and run.process is filled, so StopProgram is still
// needed.
bool StartProgram(Variant variant, ProgramRun& run, const std::wstring& workingDir)
{
    if (!StartBuildProgram(variant == VariantMsg ? L"tapwell-msg.exe" : L"tapwell.exe", L"", workingDir, run.process))
        return false;
    // Only a head start, so its result is ignored: the wait for the visible window below decides.
    WaitForInputIdle(run.process.hProcess, 10000);
    const bool found = PumpUntil([&run] { return (run.main = MainWindowOf(run.process.dwProcessId)) != nullptr; },
                                 20000);
    PumpFor(300);  // the workers start right after the window: give them their first poll
    return found;
}

// Polls the handle with a zero timeout so that messages are handled between looks. On a timeout
// exitCode is left as it was. The handles stay open either way, until StopProgram.
bool WaitForExit(ProgramRun& run, DWORD timeoutMs, DWORD& exitCode)
{
    if (!run.process.hProcess)
        return false;
    const bool ended = PumpUntil([&run] { return WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0; },
                                 timeoutMs);
    if (ended)
        GetExitCodeProcess(run.process.hProcess, &exitCode);
    return ended;
}

// STILL_ACTIVE comes back both when there was no program and when it had to be killed, so another
// value means that it ended by itself.
DWORD StopProgram(ProgramRun& run)
{
    DWORD exitCode = STILL_ACTIVE;
    if (!run.process.hProcess)
        return exitCode;
    if (WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0) {
        GetExitCodeProcess(run.process.hProcess, &exitCode);
    } else {
        TerminateProcess(run.process.hProcess, 1);
        // TerminateProcess only starts the ending; the wait lets the process be gone before its
        // handles are closed.
        WaitForSingleObject(run.process.hProcess, 5000);
    }
    ForgetProgram(run.process);
    // The cleared record makes a second call return at once, so a test may stop a RunningProgram
    // itself before the destructor does.
    run = ProgramRun();
    return exitCode;
}

// Lists direct children only, following the sibling chain from its first window. PartsOf and
// MainControlsOf pick controls by position in this list, so a control added to the program shifts
// their indices.
std::vector<HWND> ChildrenInOrder(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

LRESULT SendToProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    // Zero means that the call failed or ran out of time. NoAnswer is negative, which lets TextOf
    // tell it from a length.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK, 5000, &result))
        return NoAnswer;
    return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window)
{
    const LRESULT length = SendToProgram(window, WM_GETTEXTLENGTH, 0, 0);
    if (length < 0)
        return L"(no answer)";
    // One more unit than the length, for the NUL that WM_GETTEXT writes. For "Paused" the buffer
    // has 7 units, 6 are reported as copied, and the resize drops the NUL.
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
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen to
    // parent coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void PumpFor(DWORD milliseconds)
{
    // Elapsed time is an unsigned difference, which stays right when the tick count wraps round to
    // zero.
    const DWORD start = GetTickCount();
    do {
        MSG message;
        // The time is checked before each message too, so a steady stream of messages can't
        // stretch the wait.
        while (GetTickCount() - start < milliseconds && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps until a message arrives or 5 ms pass, so the loop neither spins nor overshoots
        // the limit by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

static void SendKey(WORD virtualKey, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

// The key stays down for the whole system until ReleaseKey, so each press needs its release.
void PressKey(WORD virtualKey)
{
    SendKey(virtualKey, 0);
}

void ReleaseKey(WORD virtualKey)
{
    SendKey(virtualKey, KEYEVENTF_KEYUP);
}

// The program polls every 50 ms, and 250 ms after an action, so a key must stay down for longer.
void HoldKey(WORD virtualKey, DWORD holdMs)
{
    PressKey(virtualKey);
    PumpFor(holdMs);
    ReleaseKey(virtualKey);
    PumpFor(30);
}

// Carries no position, so the button acts wherever the pointer is; PressMouseAt moves it there
// first.
static void SendMouseButton(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

void PressMouseAt(POINT screenPoint)
{
    MoveMouseTo(screenPoint);
    SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    PumpFor(50);
}

void MoveMouseTo(POINT screenPoint)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen. On a screen 1024 wide,
    // x = 0 gives 0 and x = 1023 gives 65535; hence the width minus 1. MulDiv keeps the product in
    // 64 bits.
    input.mi.dx = MulDiv(screenPoint.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screenPoint.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
    PumpFor(30);
}

void ReleaseMouse()
{
    SendMouseButton(MOUSEEVENTF_LEFTUP);
    PumpFor(50);
}

void ClickAt(POINT screenPoint)
{
    PressMouseAt(screenPoint);
    ReleaseMouse();
}

POINT CentreOnScreen(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

HWND CreateBenchWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, int x, int y,
                       void* parameter)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    // A second window of the same class makes this call fail, which does no harm: the first
    // registration stands. A class name therefore keeps the procedure it was first given.
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 290, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), parameter);
}

void FocusBenchWindow(HWND frame, HWND focus)
{
    SetForegroundWindow(frame);
    SetActiveWindow(frame);
    SetFocus(focus);
    PumpFor(100);
}

TypingTarget CreateTypingTarget()
{
    TypingTarget target;
    target.frame = CreateBenchWindow(L"TapwellBenchTarget", DefWindowProcW, L"Target", 720, 100, nullptr);
    target.edit = CreateWindowExW(0, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                                  0, 0, 270, 260, target.frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Raises the edit control's default text limit, so that a long run of typing isn't cut off.
    SendMessageW(target.edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    PumpFor(100);
    return target;
}

void FocusTarget(const TypingTarget& target)
{
    FocusBenchWindow(target.frame, target.edit);
}

// Handles the keystrokes already queued for this thread, so that the target holds all that the
// program has typed so far: on a loaded machine they can wait there a while.
static void HandlePendingInput()
{
    const DWORD start = GetTickCount();
    // The high word tells which kinds of input are in the queue right now. The 2 s limit ends the
    // wait when the program keeps typing and the queue never empties.
    while (HIWORD(GetQueueStatus(QS_INPUT)) != 0 && GetTickCount() - start < 2000)
        PumpFor(10);
}

// Returns only the lines already ended by Enter, so a line still being typed is not mistaken for a
// wrong one.
std::vector<std::wstring> CompletedLines(const TypingTarget& target)
{
    HandlePendingInput();
    const int length = GetWindowTextLengthW(target.edit);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(target.edit, &text[0], length + 1));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // With "ab\r\ncd\r\nef" the breaks are found at 2 and 6, which gives "ab" and "cd"; the search
    // from 8 finds none, and "ef" is left out.
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

void ClearTarget(const TypingTarget& target)
{
    // Without this, keystrokes still queued would reach the edit control after it was emptied.
    HandlePendingInput();
    SetWindowTextW(target.edit, L"");
}

void DestroyTarget(TypingTarget& target)
{
    // Destroying the frame destroys the edit control inside it as well.
    if (target.frame)
        DestroyWindow(target.frame);
    target = TypingTarget();
}

int Capture::Count(COLORREF colour) const
{
    int count = 0;
    // The match is exact, so the blended pixels at smoothed edges don't count.
    for (COLORREF pixel : pixels)
        count += pixel == colour;
    return count;
}

// Reads what a bitmap selected into a memory DC holds, as COLORREF values, top row first.
static void ReadPixels(HDC memory, HBITMAP bitmap, Capture& capture)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = capture.width;
    // A negative height asks for the top row first, the order in which Capture::At indexes.
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> raw(static_cast<size_t>(capture.width) * capture.height);
    GetDIBits(memory, bitmap, 0, capture.height, raw.data(), &info, DIB_RGB_COLORS);
    capture.pixels.clear();
    // The bitmap holds red in bits 16 to 23, while a COLORREF holds it in the lowest byte.
    // ButtonBody, RGB(255, 192, 203), is read as 0x00FFC0CB and stored as 0x00CBC0FF. The unused
    // top byte is dropped, so that equal colours compare equal.
    for (DWORD pixel : raw)
        capture.pixels.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
}

// Draws into a screen-compatible bitmap of the given size and returns its pixels.
template <typename Draw>
static Capture DrawOffScreen(int width, int height, Draw draw)
{
    Capture capture;
    capture.width = width;
    capture.height = height;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and would yield
    // another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory, screen);
    // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out before
    // ReadPixels.
    SelectObject(memory, old);
    ReadPixels(memory, bitmap, capture);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

Capture CaptureScreen(RECT screenRect)
{
    const int width = screenRect.right - screenRect.left;
    const int height = screenRect.bottom - screenRect.top;
    Capture capture = DrawOffScreen(width, height, [&](HDC memory, HDC screen) {
        BitBlt(memory, 0, 0, width, height, screen, screenRect.left, screenRect.top, SRCCOPY);
    });
    // Keeps the origin, so that pixel (x, y) can be traced back to the screen point (left + x, top
    // + y).
    capture.left = screenRect.left;
    capture.top = screenRect.top;
    return capture;
}

Capture StretchedProgramBitmap(int id, int width, int height)
{
    const std::wstring path = BuildDir() + L"\\tapwell.exe";
    // Loaded as data, the file gives access to its resources without running its code. The
    // pictures come from tapwell.exe whichever variant a test runs.
    HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HBITMAP bitmap = LoadBitmapW(program, MAKEINTRESOURCEW(id));
    Capture capture = DrawOffScreen(width, height, [&](HDC memory, HDC) {
        BITMAP size = {};
        GetObjectW(bitmap, sizeof(size), &size);
        HDC source = CreateCompatibleDC(memory);
        HGDIOBJ old = SelectObject(source, bitmap);
        StretchBlt(memory, 0, 0, width, height, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    });
    DeleteObject(bitmap);
    FreeLibrary(program);
    return capture;
}

Capture DrawnText(const wchar_t* text, const LOGFONTW& font, COLORREF colour, COLORREF background, int width,
                  int height, UINT format)
{
    return DrawOffScreen(width, height, [&](HDC memory, HDC) {
        RECT rect = {0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(memory, &rect, brush);
        DeleteObject(brush);
        HFONT handle = CreateFontIndirectW(&font);
        HGDIOBJ old = SelectObject(memory, handle);
        // The background is already painted above, so the text adds only its glyphs.
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, colour);
        DrawTextW(memory, text, -1, &rect, format);
        SelectObject(memory, old);
        DeleteObject(handle);
    });
}

// Compares by index up to the shorter capture, so the count means "same place" only when the
// widths agree: index 5 is (5, 0) in a capture 10 wide but (0, 1) in one 5 wide.
int Capture::Matching(const Capture& other) const
{
    int matching = 0;
    for (size_t i = 0; i < pixels.size() && i < other.pixels.size(); ++i)
        matching += pixels[i] == other.pixels[i];
    return matching;
}

LOGFONTW UiFontRequest()
{
    LOGFONTW font = {};
    // A negative height asks for a character height of 16 pixels; a positive one would ask for a
    // cell height, which includes the internal leading.
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    lstrcpyW(font.lfFaceName, L"Segoe UI");
    return font;
}

RECT ScreenRectOf(HWND window)
{
    RECT rect;
    // Client coordinates start at (0, 0), so the mapping below gives the area inside border and
    // caption, unlike GetWindowRect in CentreOnScreen.
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void SaveArtifact(const Capture& capture, const char* name)
{
    std::wstring folder = EnvironmentValue(L"TAPWELL_ARTIFACTS");
    if (folder.empty())
        folder = BuildDir() + L"\\artifacts";
    // Fails when the folder exists already, which is fine, so the result is ignored.
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring path = folder + L"\\";
    // Each char is widened by itself, which is right for plain ASCII names.
    for (const char* c = name; *c; ++c)
        path += static_cast<wchar_t>(*c);
    path += L".bmp";

    // A BMP row takes a multiple of 4 bytes. A width of 290 gives 870 bytes and 2 of padding, 872
    // in all; the outer % 4 turns a padding of 4 into 0 when the row already fits.
    const int rowBytes = capture.width * 3 + (4 - capture.width * 3 % 4) % 4;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = capture.width;
    header.biHeight = capture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = rowBytes * capture.height;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::vector<unsigned char> rows(header.biSizeImage);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x) {
            // A positive biHeight means that the bottom row comes first in the file, so y = 0
            // takes the capture's last row. The bytes below go out as blue, green, red.
            const COLORREF pixel = capture.At(x, capture.height - 1 - y);
            unsigned char* out = &rows[static_cast<size_t>(y) * rowBytes + x * 3];
            out[0] = GetBValue(pixel);
            out[1] = GetGValue(pixel);
            out[2] = GetRValue(pixel);
        }
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, &file, sizeof(file), &written, nullptr);
    WriteFile(handle, &header, sizeof(header), &written, nullptr);
    WriteFile(handle, rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr);
    CloseHandle(handle);
}

bool TraceAvailable()
{
    return !EnvironmentValue(L"TAPWELL_TRACE").empty();
}

static std::vector<std::string> TraceLinesSoFar()
{
    std::vector<std::string> lines;
    const std::wstring path = EnvironmentValue(L"TAPWELL_TRACE");
    // Write sharing is needed because the trace is still being written through another handle. A
    // file that can't be opened gives an empty list.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lines;
    std::string content;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(handle, chunk, sizeof chunk, &read, nullptr) && read > 0)
        content.append(chunk, read);
    CloseHandle(handle);
    std::istringstream stream(content);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Wine prints each command as: trace:mci:mciSendStringW (L"play mp3", 0000000000000000, 0, ...).
// Commands that Wine sends itself, like the "open mp3 wait" it tries for an alias that is not
// open, ask for an answer; the program's own pass no return buffer and a length of 0.
std::vector<std::string> MciCommandsSoFar()
{
    std::vector<std::string> commands;
    const std::string marker = "mciSendStringW (L\"";
    for (const std::string& line : TraceLinesSoFar()) {
        const size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        std::string command;
        size_t i = at + marker.size();
        for (; i < line.size() && line[i] != '"'; ++i) {
            // Wine escapes quotes inside the string, so the character after a backslash is taken
            // as it is and can't end the command: open \"button.mp3\" alias mp3 becomes open
            // "button.mp3" alias mp3.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            command += line[i];
        }
        const size_t buffer = i + 3;  // past the closing quote, the comma and the blank
        const size_t bufferEnd = line.find(',', buffer);
        // The program's own commands are kept: the first character after the zeros must be the
        // comma, so the return buffer is null, and the length after it must be 0. One other digit
        // in the pointer stops the search early and the line is skipped.
        if (bufferEnd == std::string::npos ||
            line.find_first_not_of('0', buffer) != bufferEnd || line.compare(bufferEnd, 4, ", 0,") != 0)
            continue;
        commands.push_back(command);
    }
    return commands;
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
    // The count stands between the last blank and the last slash: "1/65536" gives 1. When the line
    // doesn't fit, live keeps its value.
    const size_t number = line.rfind(' ', slash) + 1;
    live = std::atoi(line.substr(number, slash - number).c_str());
    return true;
}

// The trace grows by megabytes a minute while a program draws, so it is read backwards from its
// last whole line, a chunk at a time, until a line of that thread turns up.
int LiveGdiObjects(const ProgramRun& run)
{
    char prefix[32];
    // Wine starts the line with the thread id in at least four hex digits, so thread 0x120 gives
    // "0120:trace:gdi:".
    std::snprintf(prefix, sizeof prefix, "%04lx:trace:gdi:", static_cast<unsigned long>(run.process.dwThreadId));
    const std::wstring path = EnvironmentValue(L"TAPWELL_TRACE");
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
        // The end of this chunk's last line was cut off into the chunk read before; joining it
        // here makes that line whole.
        text += after;
        // Lines that end in this text; the one the writer may be in the middle of is left out.
        size_t lineEnd = text.rfind('\n');
        while (lineEnd != std::string::npos && !found) {
            const size_t previous = lineEnd == 0 ? std::string::npos : text.rfind('\n', lineEnd - 1);
            const size_t lineStart = previous == std::string::npos ? 0 : previous + 1;
            if (previous == std::string::npos && start > 0)
                break;  // its start is in the chunk before
            // Lines are tried from the last to the first, so the first that fits holds the latest
            // count.
            found = ReadLiveCount(text.substr(lineStart, lineEnd - lineStart), prefix, live);
            lineEnd = previous;
        }
        const size_t firstEnd = text.find('\n');
        // The first line may have begun in the earlier chunk, so it is carried there with its
        // newline. Without a newline the whole text is a piece of one line and all of it is
        // carried.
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
    for (int still = 0; still < 5 && GetTickCount() - start < 15000; ++still) {
        PumpFor(100);
        const int now = LiveGdiObjects(run);
        if (now != count)
            still = -1;
        count = now;
    }
    return count;
}

// A click's open can take a second or more, its first in a process under emulation above all,
// and traces nothing meanwhile: a command list that ends in an open still waits for the play.
std::vector<std::string> MciCommandsAfter(size_t before)
{
    std::vector<std::string> all = MciCommandsSoFar();
    // Captures the list by reference, so it sees the newest commands after each swap below.
    const auto openLast = [&all, before] { return all.size() > before && all.back().compare(0, 5, "open ") == 0; };
    const DWORD start = GetTickCount();
    // Ends after five quiet looks, unless the last new command is an open; then it goes on until
    // something follows or 15 s have passed since the start. Each new command sets quiet back to
    // 0.
    for (int quiet = 0; quiet < 5 || (openLast() && GetTickCount() - start < 15000); ++quiet) {
        PumpFor(100);
        std::vector<std::string> now = MciCommandsSoFar();
        if (now.size() != all.size())
            quiet = -1;
        all.swap(now);
    }
    // The smaller of the two keeps the start inside the list when it holds fewer commands than
    // before.
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
}

std::vector<std::string> ClickCommands(int clicks)
{
    std::vector<std::string> commands;
    // Four commands per click, written as MciCommandsSoFar returns them, with the quotes
    // unescaped: two clicks give eight entries.
    for (int i = 0; i < clicks; ++i)
        commands.insert(commands.end(), {"stop mp3", "close mp3", "open \"button.mp3\" alias mp3", "play mp3"});
    return commands;
}

struct PopupSearch {
    DWORD processId;
    std::vector<HWND> found;
};

static BOOL CALLBACK MatchExitPopup(HWND window, LPARAM parameter)
{
    PopupSearch* search = reinterpret_cast<PopupSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId && ClassOf(window) == L"CutePopupClass" && IsWindowVisible(window))
        search->found.push_back(window);
    // Goes on after a match, unlike MatchMainWindow, so that CountExitPopups would notice a second
    // popup.
    return TRUE;
}

static std::vector<HWND> ExitPopupsOf(const ProgramRun& run)
{
    PopupSearch search = {run.process.dwProcessId, {}};
    EnumWindows(MatchExitPopup, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

PopupParts PartsOf(HWND popup)
{
    const std::vector<HWND> children = ChildrenInOrder(popup);
    if (children.size() != 4)
        return {};
    return {children[0], children[1], children[2], children[3]};
}

HWND FindExitPopup(const ProgramRun& run)
{
    const std::vector<HWND> popups = ExitPopupsOf(run);
    return popups.empty() ? nullptr : popups.front();
}

int CountExitPopups(const ProgramRun& run)
{
    return static_cast<int>(ExitPopupsOf(run).size());
}

HWND OpenExitPopup(const ProgramRun& run)
{
    // Posted, so the bench doesn't wait for the program to finish handling the close. The result
    // is null when no popup shows within 10 s.
    PostMessageW(run.main, WM_CLOSE, 0, 0);
    HWND popup = nullptr;
    PumpUntil([&] { return (popup = FindExitPopup(run)) != nullptr; }, 10000);
    PumpFor(300);  // its first paint
    return popup;
}

bool ExitPopupGone(const ProgramRun& run)
{
    return PumpUntil([&] { return FindExitPopup(run) == nullptr; }, 10000);
}

MainControls MainControlsOf(const ProgramRun& run)
{
    const std::vector<HWND> children = ChildrenInOrder(run.main);
    // The highest index used is 8, so nine children are needed; with fewer, all three handles are
    // null.
    if (children.size() < 9)
        return {};
    return {children[4], children[6], children[8]};
}

bool StatusReads(const ProgramRun& run, const wchar_t* text)
{
    const HWND status = MainControlsOf(run).status;
    return PumpUntil([&] { return TextOf(status) == text; }, 5000);
}

bool StartSending(const ProgramRun& run, const TypingTarget& target, const std::wstring& text, int speed)
{
    const MainControls controls = MainControlsOf(run);
    // Text and speed must be in place before F5, because the program reads both when it starts
    // sending. The target gets the focus before the key too, since the typing goes to whichever
    // window has it.
    SetTextOf(controls.input, text);
    SendToProgram(controls.speed, CB_SETCURSEL, speed, 0);
    FocusTarget(target);
    // The watcher can wait 200 ms after an action and 50 ms more before it looks again; 300 ms
    // outlasts both.
    HoldKey(VK_F5, 300);
    return StatusReads(run, L"Running");
}
