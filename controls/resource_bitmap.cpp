// Resource bitmaps are loaded anew for every paint and released before it ends.
#include "resource_bitmap.h"

void StretchResourceBitmap(HDC dc, int id, int width, int height)
{
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (!bitmap)
        return;
    // An unread size would stretch from whatever the stack held.
    BITMAP size = {};
    if (!GetObjectW(bitmap, sizeof(size), &size)) {
        DeleteObject(bitmap);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    StretchBlt(dc, 0, 0, width, height, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}
