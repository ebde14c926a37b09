// Resource bitmaps are loaded anew for every paint and released before it ends.
#include "resource_bitmap.h"

void StretchResourceBitmap(HDC dc, int id, int width, int height)
{
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (!bitmap)
        return;
    BITMAP size;
    GetObjectW(bitmap, sizeof(size), &size);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    StretchBlt(dc, 0, 0, width, height, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}
