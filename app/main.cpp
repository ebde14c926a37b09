// Entry point: start-up, the message loop and shutdown.
#include "tapwell.h"

#include "resource.h"
#include "run_state.h"
#include "tips_image_panel.h"
#include "workers.h"

HWND MainWindow;
HWND BannerLabel;
HWND TipsLabel;
HWND TipsImagePanel;
HWND StatusValue;
HWND InputBox;
HWND SpeedList;
HFONT UiFont;
HBRUSH WindowBrush;

static HFONT CreateUiFont(int height, const wchar_t* faceName)
{
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

static HICON LoadAppIcon(HINSTANCE instance)
{
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HBRUSH background,
                         HICON icon, HICON smallIcon)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    windowClass.hIconSm = smallIcon;
    RegisterClassExW(&windowClass);
}

static void ReleaseDrawingObjects()
{
    if (UiFont)
        DeleteObject(UiFont);
    if (WindowBrush)
        DeleteObject(WindowBrush);
}

static DWORD WINAPI HotkeyWatcher(LPVOID)
{
    while (HotkeyWatcherPass()) {
    }
    return 0;
}

static DWORD WINAPI KeySender(LPVOID)
{
    while (KeySenderPass()) {
    }
    return 0;
}

static void RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Asked first whether the session may end, Tapwell pauses before any other program can show
    // a question that its typing would answer. 0x3FF tops the range Windows leaves applications.
    SetProcessShutdownParameters(0x3FF, 0);
    InitializeTextLock();
    WindowBrush = CreateSolidBrush(RGB(245, 245, 245));
    UiFont = CreateUiFont(-16, L"Segoe UI");
    if (!UiFont)
        UiFont = CreateUiFont(-14, L"Tahoma");

    // Both loads ask for the system's standard size, so each falls back on its own.
    HICON bigIcon = LoadAppIcon(instance);
    HICON smallIcon = LoadAppIcon(instance);
    RegisterWindowClass(instance, L"TapwellGUI", MainWindowProc, WindowBrush, bigIcon, smallIcon);
    RegisterWindowClass(instance, L"TipsImageClass", TipsImagePanelProc,
                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, nullptr);

    MainWindow = CreateWindowExW(0, L"TapwellGUI", L"Tapwell",
                                 WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                                 100, 100, 600, 470, nullptr, nullptr, instance, nullptr);
    // With no window, the workers would type into whatever program is in front with nothing
    // on screen to pause them, so start-up gives up instead.
    if (!MainWindow) {
        UnregisterClassW(L"TipsImageClass", instance);
        UnregisterClassW(L"TapwellGUI", instance);
        ReleaseDrawingObjects();
        DeleteTextLock();
        return StartUpFailedExitCode;
    }
    SendMessageW(MainWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageW(MainWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    CreateMainWindowControls(instance);
    ApplyUiFont(MainWindow);

    StartClickPlayer();
    CreateThread(nullptr, 0, HotkeyWatcher, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, KeySender, nullptr, 0, nullptr);
    RunMessageLoop();

    // The workers are not waited for: a sender in the middle of a long text could hold the exit
    // for seconds. The process ends them when WinMain returns, so the text lock is left for the
    // system to reclaim rather than deleted under a worker that might still enter it.
    RunState.stopRequested.store(true);
    EndClickPlayer();
    ReleaseDrawingObjects();
    return 0;
}
