// The rounded push button: it paints itself and leaves the rest of a click to the BUTTON,
// but tells its parent on every release, before the BUTTON's own handling of it.
#include "round_button.h"

#include "tapwell.h"

static const COLORREF BodyColour = RGB(255, 192, 203);
static const COLORREF PressedBodyColour = RGB(255, 105, 180);
static const COLORREF OutlineColour = RGB(200, 100, 150);
static const COLORREF CaptionColour = RGB(255, 255, 255);

void InstallRoundButton(HWND button, ButtonState* state)
{
    state->previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RoundButtonProc)));
    SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    InvalidateRect(button, nullptr, TRUE);
}

void PaintButtonBody(HDC dc, const RECT& rect, bool pressed)
{
    HBRUSH brush = CreateSolidBrush(pressed ? PressedBodyColour : BodyColour);
    HPEN pen = CreatePen(PS_SOLID, 1, OutlineColour);
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 10, 10);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// The BUTTON paints its stock face over its whole rectangle whenever its state changes, corners
// included: they get the parent's background back, from the brush the parent gives its buttons.
static void PaintParentBackground(HWND button, HDC dc, const RECT& client)
{
    HBRUSH background = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(button), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button)));
    if (background)
        FillRect(dc, &client, background);
}

static void PaintButton(HWND button, const ButtonState* state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(button, &paint);
    RECT client;
    GetClientRect(button, &client);
    PaintParentBackground(button, dc, client);
    PaintButtonBody(dc, client, state->pressed);

    wchar_t caption[64];
    GetWindowTextW(button, caption, 64);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, CaptionColour);
    // With no UiFont the select fails and the caption keeps the DC's own font.
    HGDIOBJ previousFont = SelectObject(dc, UiFont);
    DrawTextW(dc, caption, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (previousFont)
        SelectObject(dc, previousFont);
    EndPaint(button, &paint);
}

static void NotifyParent(HWND button)
{
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

static void AskForLeaveNotification(HWND button)
{
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = button;
    TrackMouseEvent(&track);
}

LRESULT CALLBACK RoundButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    ButtonState* state = reinterpret_cast<ButtonState*>(GetWindowLongPtrW(button, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT:
        PaintButton(button, state);
        return 0;
    case WM_LBUTTONDOWN:
        state->pressed = true;
        InvalidateRect(button, nullptr, TRUE);
        PlayClickSound();
        break;
    case WM_LBUTTONUP:
        state->pressed = false;
        InvalidateRect(button, nullptr, TRUE);
        NotifyParent(button);
        // The parent may have destroyed the button while handling the notification.
        if (!IsWindow(button))
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (!state->hovering) {
            AskForLeaveNotification(button);
            state->hovering = true;
        }
        break;
    case WM_MOUSELEAVE:
        state->pressed = false;
        state->hovering = false;
        InvalidateRect(button, nullptr, TRUE);
        break;
    case BM_SETSTATE: {
        // The BUTTON paints its stock face at once on every change of state, as on each move
        // while it holds the mouse: ours goes straight back over it.
        const LRESULT result = CallWindowProcW(state->previousProc, button, message, wParam, lParam);
        InvalidateRect(button, nullptr, TRUE);
        UpdateWindow(button);
        return result;
    }
    case WM_DESTROY:
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->previousProc));
        break;
    }
    return CallWindowProcW(state->previousProc, button, message, wParam, lParam);
}
