// The picture panel: bitmap 103 stretched over the whole client area, loaded anew on every
// paint so that nothing is held between paints.
#include "tips_image_panel.h"

#include "resource.h"

static void PaintTipsImage(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TIPS));
    if (!bitmap)
        return;  // the class background stays, and the next paint tries again
    BITMAP size;
    GetObjectW(bitmap, sizeof(size), &size);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    StretchBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top, memory, 0, 0,
               size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

LRESULT CALLBACK TipsImagePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PaintTipsImage(window, dc);
    EndPaint(window, &paint);
    return 0;
}
