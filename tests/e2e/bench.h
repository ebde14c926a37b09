// The end-to-end bench: starts the real program under Wine, finds its windows, gives the
// keyboard focus to a target window of its own, presses keys with SendInput and reads pixels.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

enum Variant { VariantTapwell, VariantMsg };

// What several suites read of the design: StatusValue's two colours, the rounded buttons' body
// at rest and held down, and SpeedList's entries by index.
const COLORREF Red = RGB(255, 60, 60);
const COLORREF Green = RGB(0, 160, 0);
const COLORREF ButtonBody = RGB(255, 192, 203);
const COLORREF PressedBody = RGB(255, 105, 180);
enum Speed { Low, Medium, High };

struct ProgramRun {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr;
};

// A file of the programs' folder, as a Windows path.
std::wstring BuildPath(const std::wstring& name);
// Starts a program of that folder in its subfolder workingDir (the folder itself when empty); a
// test that times out ends it. ForgetProgram closes the handles once it has ended.
bool StartBuildProgram(const std::wstring& name, const std::wstring& arguments, const std::wstring& workingDir,
                       PROCESS_INFORMATION& process);
void ForgetProgram(PROCESS_INFORMATION& process);
// Starts the program, in its own folder unless told otherwise, and waits until its main window
// is on screen.
bool StartProgram(Variant variant, ProgramRun& run, const std::wstring& workingDir = L"");
// Ends the program if it still runs, and returns its exit code if it ended by itself.
DWORD StopProgram(ProgramRun& run);
bool WaitForExit(ProgramRun& run, DWORD timeoutMs, DWORD& exitCode);

// Sends to a window of the program and gives up after 5 s, so a program that stops answering
// fails the test instead of hanging it.
constexpr LRESULT NoAnswer = -1000;
LRESULT SendToProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

std::vector<HWND> ChildrenInOrder(HWND parent);
std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
RECT RectInParentClient(HWND child);
void SetTextOf(HWND window, const std::wstring& text);

// Waits while handling this thread's messages, so the bench's own windows keep receiving input.
void PumpFor(DWORD milliseconds);
template <typename Condition>
bool PumpUntil(Condition condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        PumpFor(10);
    }
    return true;
}

void PressKey(WORD virtualKey);
void ReleaseKey(WORD virtualKey);
void HoldKey(WORD virtualKey, DWORD holdMs);
void ClickAt(POINT screenPoint);
void PressMouseAt(POINT screenPoint);
void MoveMouseTo(POINT screenPoint);
void ReleaseMouse();
POINT CentreOnScreen(HWND window);

// A top-level window of the bench's own, 290 by 300 at (x, y), of a class registered here, and a
// way to give it the foreground with the keyboard focus on `focus`.
HWND CreateBenchWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, int x, int y,
                       void* parameter);
void FocusBenchWindow(HWND frame, HWND focus);

// A window of the bench's own with a multi-line EDIT that collects what the program types.
struct TypingTarget {
    HWND frame = nullptr;
    HWND edit = nullptr;
};
TypingTarget CreateTypingTarget();
void FocusTarget(const TypingTarget& target);
std::vector<std::wstring> CompletedLines(const TypingTarget& target);
void ClearTarget(const TypingTarget& target);
void DestroyTarget(TypingTarget& target);

// Screen pixels, read from the real screen.
struct Capture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int Count(COLORREF colour) const;
    int Matching(const Capture& other) const;  // pixels equal at the same place
    int Size() const { return width * height; }
};
Capture CaptureScreen(RECT screenRect);
// Captures the screen rectangle until `ready` holds for the capture or the limit runs out, and
// returns the last capture: a check waits so for a repaint, then checks what it shows.
template <typename Ready>
Capture CaptureWhen(RECT screenRect, Ready ready, DWORD timeoutMs = 10000)
{
    Capture capture;
    PumpUntil([&] { return ready(capture = CaptureScreen(screenRect)); }, timeoutMs);
    return capture;
}
// A bitmap of the program's own resources, stretched as the program does (default mode).
Capture StretchedProgramBitmap(int id, int width, int height);
// Text drawn here as a STATIC draws it, for comparison with what the program shows.
Capture DrawnText(const wchar_t* text, const LOGFONTW& font, COLORREF colour, COLORREF background, int width,
                  int height, UINT format);
LOGFONTW UiFontRequest();  // the font the program asks for
RECT ScreenRectOf(HWND window);  // the window's client area on the screen
void SaveArtifact(const Capture& capture, const char* name);  // a .bmp in the artefacts folder

// What Wine traced of the program, when the bench runs with a WINEDEBUG channel on and its
// standard error in the file TAPWELL_TRACE names (the program inherits both).
bool TraceAvailable();
std::vector<std::string> MciCommandsSoFar();  // the program's MCI command strings, in order
int LiveGdiObjects(const ProgramRun& run);     // the program's GDI objects now, or -1
// The count once it has held still for half a second: a paint, or a popup that has just closed,
// may still be making or freeing objects.
int SettledGdiObjects(const ProgramRun& run);
// The MCI commands sent since `before` of them had been, once the trace has been quiet a while
// and no click waits on its open.
std::vector<std::string> MciCommandsAfter(size_t before);
std::vector<std::string> ClickCommands(int clicks);  // what that many click sounds send

// The controls of the main window that sending changes, and a wait for the status text.
struct MainControls {
    HWND status, input, speed;
};
MainControls MainControlsOf(const ProgramRun& run);
bool StatusReads(const ProgramRun& run, const wchar_t* text);
// Sets the text and the speed (0 Low, 1 Medium, 2 High), focuses the target and presses F5.
bool StartSending(const ProgramRun& run, const TypingTarget& target, const std::wstring& text, int speed);

// The exit popup of a running program, or null; OpenExitPopup closes the main window and waits.
HWND FindExitPopup(const ProgramRun& run);
int CountExitPopups(const ProgramRun& run);
HWND OpenExitPopup(const ProgramRun& run);
bool ExitPopupGone(const ProgramRun& run);
// The popup's children in creation order; all null unless it has exactly those four.
struct PopupParts {
    HWND speaker, question, yes, no;
};
PopupParts PartsOf(HWND popup);

// Leaves a screenshot in the artefacts folder and ends every program still running.
void EndProgramsAfterATimeout();

// A program started for one test and ended with it, whatever way the test leaves.
struct RunningProgram : ProgramRun {
    explicit RunningProgram(Variant variant, const std::wstring& workingDir = L"")
    {
        StartProgram(variant, *this, workingDir);
    }
    ~RunningProgram() { StopProgram(*this); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};
