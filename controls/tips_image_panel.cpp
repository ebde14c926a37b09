// The picture panel: bitmap 103 stretched over the whole client area, loaded anew on every
// paint so that nothing is held between paints. Without the bitmap the class background shows,
// and the next paint tries again.
#include "tips_image_panel.h"

#include "resource.h"
#include "resource_bitmap.h"

LRESULT CALLBACK TipsImagePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    StretchResourceBitmap(dc, IDB_TIPS, client.right - client.left, client.bottom - client.top);
    EndPaint(window, &paint);
    return 0;
}
