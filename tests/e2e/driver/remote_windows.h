// Reading and changing another process's windows, which Wine carries across processes.
#pragma once

#include <windows.h>

#include <string>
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
std::wstring WindowName(HWND window);  // its class and title, or "none", for a check to print
// Its thread and process by the program: "thread 300 of process 296 (tapwell.exe)", for a check to print.
std::wstring OwnerName(HWND window);
RECT ScreenRectOf(HWND window);  // the window's client area on the screen
POINT PointOnScreen(HWND window, int x, int y);  // a point of its client area

// Sends to a window of the program and gives up after 5 s, so that a program that stops
// answering fails the test instead of hanging it; -1000 then.
LRESULT SendToProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
