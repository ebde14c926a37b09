// Process-wide handles of the main window, written once by start-up before the workers exist.
#pragma once

#include <windows.h>

extern HWND MainWindow;
extern HWND BannerLabel;
extern HWND TipsLabel;
extern HWND TipsImagePanel;
extern HWND StatusValue;
extern HWND InputBox;
extern HWND SpeedList;
extern HFONT UiFont;
extern HBRUSH WindowBrush;

constexpr int FooterLabelId = 1001;
// The exit code when MainWindow cannot be created; a run that gets its window ends with 0.
constexpr int StartUpFailedExitCode = 1;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SpeedListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CreateMainWindowControls(HINSTANCE instance);
void ApplyUiFont(HWND root);
// The click sound's own thread: started before the workers, ended after the message loop.
void StartClickPlayer();
void EndClickPlayer();
// Asks that thread for a click and returns at once; any thread may ask.
void PlayClickSound();
// The window classes share one form: arrow cursor, no class styles, no extra bytes, no menu.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HBRUSH background,
                         HICON icon, HICON smallIcon);

// The Win32 side of the engine's text lock. It is deleted only when no worker was ever started.
void InitializeTextLock();
void DeleteTextLock();
