// ConfirmExit and the popup's window procedure. Everything here runs on the GUI thread.
#include "confirm_exit.h"

#include <windowsx.h>

#include "popup_geometry.h"
#include "resource.h"
#include "resource_bitmap.h"
#include "round_button.h"
#include "run_state.h"
#include "tapwell.h"

static const COLORREF PopupColour = RGB(240, 248, 255);
static const COLORREF PopupTextColour = RGB(70, 60, 80);
static const int YesId = 100;
static const int NoId = 101;

// What NO puts back: the state as the popup found it, unless the session began to end meanwhile.
enum StateOnNo { BackToReady, BackToRunning, StayPaused };

static bool PopupResult;
static bool Asking;
static StateOnNo RestoredOnNo;
static const wchar_t* const StatusOnNo[] = {L"Ready", L"Running", L"Paused"};
// Cleared as the popup goes: Windows reuses the handles of destroyed windows, and a later window
// of any program with this one would have every close ignored.
static HWND ExitPopup;
static HBRUSH PopupBrush;
// Shared by every showing of the run: a new button starts with the flags its predecessor left.
static ButtonState YesRecord;
static ButtonState NoRecord;

// A popup left on the screen by a stray WM_QUIT still counts: ExitPopup and PopupBrush name one
// popup at a time.
bool IsAskingToExit()
{
    return Asking || IsWindow(ExitPopup);
}

void StayPausedAfterNo()
{
    if (Asking)
        RestoredOnNo = StayPaused;
}

void SetRoundedRegion(HWND window, int width, int height, int cornerDiameter)
{
    HRGN region = CreateRoundRectRgn(0, 0, width, height, cornerDiameter, cornerDiameter);
    if (!SetWindowRgn(window, region, TRUE))
        DeleteObject(region);  // only a region the window has taken is the window's to free
}

static HWND CreatePopupChild(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                             int width, int height, int id)
{
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, ExitPopup,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

static void CreateExitPopup()
{
    // A minimized window is parked off the screen or at its edge, and a popup centred on that
    // could not be reached: the window comes back first, as it is when the user sees it.
    if (IsIconic(MainWindow))
        ShowWindow(MainWindow, SW_RESTORE);
    RECT frame;
    GetWindowRect(MainWindow, &frame);
    const PopupOrigin origin = ComputePopupOrigin(frame.left, frame.top, frame.right, frame.bottom);
    ExitPopup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"CutePopupClass", L"", WS_POPUP | WS_VISIBLE,
                                origin.x, origin.y, PopupWidth, PopupHeight, MainWindow, nullptr,
                                GetModuleHandleW(nullptr), nullptr);

    HWND speaker = CreatePopupChild(L"STATIC", L"From Nerin:", SS_CENTER, 260, 70, 240, 28, 0);
    HWND question = CreatePopupChild(L"STATIC", L"Are you sure you want to exit?", SS_CENTER, 260, 105, 240, 28, 0);
    HWND yes = CreatePopupChild(L"BUTTON", L"YES", BS_PUSHBUTTON, 270, 150, 85, 38, YesId);
    HWND no = CreatePopupChild(L"BUTTON", L"NO", BS_PUSHBUTTON, 380, 150, 85, 38, NoId);
    InstallRoundButton(yes, &YesRecord);
    InstallRoundButton(no, &NoRecord);
    if (UiFont) {
        SendMessageW(speaker, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), TRUE);
        SendMessageW(question, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), TRUE);
    }
}

// Nested inside the main loop; it serves every window of the thread, so MainWindow keeps
// painting and the watcher's calls on its controls keep being carried out.
static void RunModalLoop()
{
    MSG message;
    while (IsWindow(ExitPopup) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool ConfirmExit()
{
    Asking = true;
    PopupResult = false;
    RestoredOnNo = RunState.running.load() ? BackToRunning : BackToReady;
    RunState.running.store(false);
    SetWindowTextW(StatusValue, L"Paused");

    // Registered on every call: from the second on it fails and the first registration serves.
    RegisterWindowClass(GetModuleHandleW(nullptr), L"CutePopupClass", ExitPopupProc,
                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, nullptr);
    CreateExitPopup();
    EnableWindow(MainWindow, FALSE);
    RunModalLoop();
    EnableWindow(MainWindow, TRUE);
    SetForegroundWindow(MainWindow);

    if (!PopupResult) {
        RunState.running.store(RestoredOnNo == BackToRunning);
        SetWindowTextW(StatusValue, StatusOnNo[RestoredOnNo]);
    }
    Asking = false;
    return PopupResult;
}

static void PaintPopup(HWND popup)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(popup, &paint);
    RECT all = {0, 0, PopupWidth, PopupHeight};
    HBRUSH background = CreateSolidBrush(PopupColour);
    FillRect(dc, &all, background);
    DeleteObject(background);

    StretchResourceBitmap(dc, IDB_PORTRAIT, PortraitWidth(), PopupHeight);
    EndPaint(popup, &paint);
}

// The background and the portrait act as a caption, so the popup is dragged by them; the
// labels are no drag handles. Coordinates are signed: monitors left of the primary are negative.
static LRESULT HitTestPopup(HWND popup, LPARAM lParam)
{
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(popup, &point);
    HWND child = ChildWindowFromPoint(popup, point);
    return child && child != popup ? HTCLIENT : HTCAPTION;
}

// The owner is enabled before its modal popup goes: destroyed while the owner is still
// disabled, the active popup would hand the activation to another program's window.
static void ClosePopup(HWND popup)
{
    EnableWindow(MainWindow, TRUE);
    DestroyWindow(popup);
}

static void OnPopupCommand(HWND popup, int id)
{
    PlayClickSound();
    if (id == YesId)
        Sleep(1000);  // let the click play out while the popup stays on screen
    PopupResult = id == YesId;
    ClosePopup(popup);
}

LRESULT CALLBACK ExitPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        SetRoundedRegion(popup, PopupWidth, PopupHeight, 26);
        PopupBrush = CreateSolidBrush(PopupColour);
        break;
    case WM_PAINT:
        PaintPopup(popup);
        return 0;
    case WM_NCHITTEST:
        return HitTestPopup(popup, lParam);
    case WM_COMMAND:
        if (LOWORD(wParam) == YesId || LOWORD(wParam) == NoId) {
            OnPopupCommand(popup, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_CLOSE:  // Alt+F4, or another program's request: an answer of NO
        ClosePopup(popup);
        return 0;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        SetTextColor(reinterpret_cast<HDC>(wParam), PopupTextColour);
        return reinterpret_cast<LRESULT>(PopupBrush);
    case WM_CTLCOLORBTN:  // the rounded buttons' corners, outside their bodies
        return reinterpret_cast<LRESULT>(PopupBrush);
    case WM_DESTROY:
        DeleteObject(PopupBrush);
        break;
    case WM_NCDESTROY:
        ExitPopup = nullptr;
        break;
    }
    return DefWindowProcW(popup, message, wParam, lParam);
}
