// MainWindow: its ten controls, its window procedure and the SpeedList subclass.
#include "tapwell.h"

#include "confirm_exit.h"
#include "labels.h"
#include "layout.h"
#include "run_state.h"
#include "workers.h"

static const wchar_t BannerText[] =
    L"========== Tapwell ==========\r\nF4 = Pause\r\nF5 = Start\r\n"
    L"==============================\r\n";
static const wchar_t TipsText[] =
    L"Tips:\r\n1. Enter content in the input box\r\n2. Click the input box to activate\r\n"
    L"3. Press F5 to run";
static const wchar_t FooterText[] = L"Click into the target window, then F5 starts and F4 pauses";

static const COLORREF StatusRunningColour = RGB(0, 160, 0);
static const COLORREF StatusStoppedColour = RGB(255, 60, 60);
static const COLORREF TipsColour = RGB(0, 80, 160);
static const COLORREF FooterColour = RGB(128, 128, 128);
static const COLORREF LabelColour = RGB(50, 50, 50);

static HWND CreateChild(HINSTANCE instance, const wchar_t* className, const wchar_t* text,
                        DWORD style, int x, int y, int width, int height, int id = 0)
{
    return CreateWindowExW(0, className, text, style, x, y, width, height, MainWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

static void SubclassSpeedList()
{
    LONG_PTR previous = GetWindowLongPtrW(SpeedList, GWLP_WNDPROC);
    SetWindowLongPtrW(SpeedList, GWLP_USERDATA, previous);
    SetWindowLongPtrW(SpeedList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpeedListProc));
}

void CreateMainWindowControls(HINSTANCE instance)
{
    const DWORD label = WS_CHILD | WS_VISIBLE;
    RECT client;
    GetClientRect(MainWindow, &client);
    const CenteredColumn column = ComputeCenteredColumn(client.right - client.left);
    const int x = column.columnX;

    BannerLabel = CreateChild(instance, L"STATIC", BannerText, label | SS_CENTER, x, 25,
                              column.contentWidth, 100);
    TipsLabel = CreateChild(instance, L"STATIC", TipsText, label, x, 140, 300, 80);
    TipsImagePanel = CreateChild(instance, L"TipsImageClass", nullptr, label, 320, 110, 255, 255);
    CreateChild(instance, L"STATIC", L"Status:", label, x, 255, 80, 22);
    StatusValue = CreateChild(instance, L"STATIC", L"Ready", label, x + 80, 255, 200, 22);
    CreateChild(instance, L"STATIC", L"Input:", label, 20, 363, 79, 20);
    InputBox = CreateChild(instance, L"EDIT", L"", label | WS_BORDER | ES_AUTOHSCROLL, 20, 383, 280, 27);
    CreateChild(instance, L"STATIC", L"Speed:", label, 320, 363, 79, 20);
    SpeedList = CreateChild(instance, L"COMBOBOX", L"", label | CBS_DROPDOWNLIST, 320, 383, 260, 117);

    SubclassSpeedList();
    for (const wchar_t* name : Labels.speedNames)
        SendMessageW(SpeedList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(SpeedList, CB_SETCURSEL, 1, 0);

    CreateChild(instance, L"STATIC", FooterText, label | SS_CENTER, 0, Labels.footerY, 600,
                Labels.footerHeight, FooterLabelId);
}

// A null root would make GetTopWindow start at the desktop's windows, every program's.
void ApplyUiFont(HWND root)
{
    if (!UiFont || !root)
        return;
    for (HWND child = GetTopWindow(root); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), TRUE);
        ApplyUiFont(child);
    }
}

static COLORREF StaticTextColour(HWND control)
{
    if (control == StatusValue)
        return RunState.running.load() ? StatusRunningColour : StatusStoppedColour;
    if (control == TipsLabel)
        return TipsColour;
    if (GetDlgCtrlID(control) == FooterLabelId)
        return FooterColour;
    return LabelColour;
}

static LRESULT OnCtlColorStatic(HDC dc, HWND control)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, StaticTextColour(control));
    return reinterpret_cast<LRESULT>(WindowBrush);
}

// A close that arrives while the popup is already asking, say from another program, is ignored:
// there is one popup at a time.
static void OnClose(HWND window)
{
    if (!IsAskingToExit() && ConfirmExit())
        DestroyWindow(window);
}

// While Windows logs off or shuts down, other programs ask their own questions ("Save changes?"),
// and a typed letter or Enter would answer them: sending pauses as F4 pauses it, and stays paused
// if the user cancels, the popup's NO included, until the next F5.
static void OnQueryEndSession()
{
    PauseSending();
    StayPausedAfterNo();
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
        OnQueryEndSession();
        return TRUE;
    case WM_SETFOCUS:
        // The focus has left InputBox for MainWindow itself, as when a start hides InputBox.
        // InputBox is still null while MainWindow first takes the focus during its creation.
        if (wParam && reinterpret_cast<HWND>(wParam) == InputBox)
            PlayClickSound();
        return 0;
    case WM_CTLCOLORSTATIC:
        return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(WindowBrush);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK SpeedListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        PlayClickSound();
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return CallWindowProcW(previous, window, message, wParam, lParam);
}
