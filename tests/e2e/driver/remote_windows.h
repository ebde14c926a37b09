// Reading and changing another process's windows, which Wine carries across processes.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

std::vector<HWND> ChildrenInOrder(HWND parent);  // in creation order
// The process's visible top-level windows of that class, topmost first.
std::vector<HWND> VisibleWindowsOf(DWORD processId, const wchar_t* className);
std::vector<HWND> WindowsOfClass(const wchar_t* className);  // of every process, shown or not
std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
void SetTextOf(HWND window, const std::wstring& text);
RECT RectInParentClient(HWND child);
RECT WindowRect(HWND window);  // the whole window on the screen, frame included
std::string RectText(const RECT& rect);  // "(left, top)-(right, bottom)", for a check to print
std::string PlaceText(int left, int top, int width, int height);  // the same of a place and a size
// Waits until the window is at that place with that size, and says where it was last.
std::string PlaceWithin(HWND window, int left, int top, int width, int height);
std::wstring WindowName(HWND window);  // its class and title, or "none", for a check to print
// Its thread and process by the program: "thread 300 of process 296 (tapwell.exe)", for a check to print.
std::wstring OwnerName(HWND window);
RECT ScreenRectOf(HWND window);  // the window's client area on the screen
POINT PointOnScreen(HWND window, int x, int y);  // a point of its client area

// Sends to a window of the program and gives up after 5 s, so that a program that stops
// answering fails the test instead of hanging it; -1000 then.
LRESULT SendToProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks a window again and again, from a thread of the driver's own, whether its thread is free:
// WM_NULL sent with the count so far in lParam (the recorder logs each as the program's GUI thread
// takes it), each sent ProbeGapMs (limits.h) after the last was answered, and each wait kept on
// NowMs's clock.
struct WindowProbe {
    explicit WindowProbe(HWND window);
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;
    void Stop();  // waits for the probe under way; the answers may be read after it
    struct Answer {
        double sentMs, waitMs;
    };
    std::vector<Answer> answers;
    int timedOut = 0;  // probes not answered within SendLimitMs
    std::atomic<bool> done{false};
    std::thread thread;
};
// The longest wait of the probes sent from fromMs until untilMs; -1 if none was.
double LongestWait(const WindowProbe& probe, double fromMs, double untilMs);
