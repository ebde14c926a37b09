// Pixels read from the real screen, and pictures drawn here to compare them with.
#include "screen.h"

#include <algorithm>

#include "programs.h"
#include "remote_windows.h"

// Takes pictures as COLORREF arrays, top row first, and counts, compares or saves them.
// CaptureScreen, StretchedProgramBitmap, DrawnText and DrawnButtonBody each give DrawOffScreen a
// drawing step; it owns the DCs and the bitmap and has ReadPixels turn the result into a Capture.
// What the screen shows and what is drawn here thus pass through the same screen-compatible
// format, so their pixels can be compared for exact equality. The comparisons work by position
// within the capture, not on the screen.
int Capture::Count(COLORREF colour) const
{
    int count = 0;
    for (COLORREF pixel : pixels)
        count += pixel == colour;
    return count;
}

// The rectangle is in the capture's own coordinates, with right and bottom left out, and must lie
// inside the capture because At checks no bounds.
int Capture::CountIn(RECT part, COLORREF colour) const
{
    int count = 0;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            count += At(x, y) == colour;
    return count;
}

// Reads what a bitmap selected into a memory DC holds, as COLORREF values, top row first.
static void ReadPixels(HDC memory, HBITMAP bitmap, Capture& capture)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = capture.width;
    // A negative height asks for the top row first, the order At counts in; a positive one would
    // turn the picture upside down.
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> raw(static_cast<size_t>(capture.width) * capture.height);
    GetDIBits(memory, bitmap, 0, capture.height, raw.data(), &info, DIB_RGB_COLORS);
    capture.pixels.clear();
    // A 32-bit DIB pixel is 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so red and blue change
    // places: 0x00FF8000 becomes 0x000080FF.
    for (DWORD pixel : raw)
        capture.pixels.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
}

// Draws into a screen-compatible bitmap of the given size and returns its pixels.
template <typename Draw>
static Capture DrawOffScreen(int width, int height, Draw draw)
{
    Capture capture;
    capture.width = width;
    capture.height = height;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory DC: a new memory DC holds a 1 x 1 monochrome
    // bitmap, and one compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory, screen);
    // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out before
    // ReadPixels.
    SelectObject(memory, old);
    ReadPixels(memory, bitmap, capture);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

Capture CaptureScreen(RECT screenRect)
{
    const int width = screenRect.right - screenRect.left;
    const int height = screenRect.bottom - screenRect.top;
    Capture capture = DrawOffScreen(width, height, [&](HDC memory, HDC screen) {
        BitBlt(memory, 0, 0, width, height, screen, screenRect.left, screenRect.top, SRCCOPY);
    });
    // DrawOffScreen knows only the size; the place on the screen is added here.
    capture.left = screenRect.left;
    capture.top = screenRect.top;
    return capture;
}

Capture StretchedProgramBitmap(int id, int width, int height)
{
    const std::wstring path = BuildPath(L"tapwell.exe");
    // Loaded as data, the program's file gives up its resources without any of its code running.
    HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HBITMAP bitmap = LoadBitmapW(program, MAKEINTRESOURCEW(id));
    Capture capture = DrawOffScreen(width, height, [&](HDC memory, HDC) {
        BITMAP size = {};
        GetObjectW(bitmap, sizeof(size), &size);
        HDC source = CreateCompatibleDC(memory);
        HGDIOBJ old = SelectObject(source, bitmap);
        StretchBlt(memory, 0, 0, width, height, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    });
    DeleteObject(bitmap);
    FreeLibrary(program);
    return capture;
}

Capture DrawnText(const wchar_t* text, const LOGFONTW& font, COLORREF colour, COLORREF background, int width,
                  int height, UINT format)
{
    return DrawOffScreen(width, height, [&](HDC memory, HDC) {
        RECT rect = {0, 0, width, height};
        // A new bitmap's contents are undefined, so the whole area is filled before the text goes
        // over it.
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(memory, &rect, brush);
        DeleteObject(brush);
        HFONT handle = CreateFontIndirectW(&font);
        HGDIOBJ old = SelectObject(memory, handle);
        // Otherwise DrawTextW would fill behind the letters with the DC's own background colour,
        // not the one asked for.
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, colour);
        DrawTextW(memory, text, -1, &rect, format);
        SelectObject(memory, old);
        DeleteObject(handle);
    });
}

Capture DrawnButtonBody(int width, int height, COLORREF body, COLORREF outline, COLORREF background)
{
    return DrawOffScreen(width, height, [&](HDC memory, HDC) {
        RECT rect = {0, 0, width, height};
        HBRUSH fill = CreateSolidBrush(background);
        FillRect(memory, &rect, fill);
        DeleteObject(fill);
        HBRUSH brush = CreateSolidBrush(body);
        HPEN pen = CreatePen(PS_SOLID, 1, outline);
        HGDIOBJ oldBrush = SelectObject(memory, brush);
        HGDIOBJ oldPen = SelectObject(memory, pen);
        // The last two numbers are the corner ellipse's width and height, so each corner is
        // rounded over 5 pixels each way.
        RoundRect(memory, 0, 0, width, height, 10, 10);
        // The old brush and pen go back first, because GDI objects must not be deleted while a DC
        // has them selected.
        SelectObject(memory, oldBrush);
        SelectObject(memory, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    });
}

int CornerDifferences(const Capture& shown, const Capture& drawn, int square)
{
    // Captures of different sizes have no common corners; the sum of both sizes stands for a
    // complete mismatch, as 4 + 9 = 13 for 2 x 2 against 3 x 3.
    if (shown.width != drawn.width || shown.height != drawn.height)
        return shown.Size() + drawn.Size();
    int different = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // With a square of 5 and a width of 40, columns 0 to 4 and 35 to 39 count, in the rows
            // chosen the same way.
            const bool inCorner = (x < square || x >= shown.width - square) && (y < square || y >= shown.height - square);
            different += inCorner && shown.At(x, y) != drawn.At(x, y);
        }
    return different;
}

int Capture::Matching(const Capture& other) const
{
    int matching = 0;
    // Goes by index, which is the same place only when the widths agree. An empty capture matches
    // nothing, so SteadyCaptureWhen cannot take its first non-empty capture as steady.
    for (size_t i = 0; i < pixels.size() && i < other.pixels.size(); ++i)
        matching += pixels[i] == other.pixels[i];
    return matching;
}

std::string DifferencesWithin(HRGN region, const Capture& a, const Capture& b)
{
    int different = 0;
    // Starts inside out, so that the first difference sets all four sides: a single one at (3, 4)
    // gives (3, 4)-(4, 5), right and bottom being exclusive.
    RECT around = {a.width, a.height, 0, 0};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (PtInRegion(region, x, y) && a.At(x, y) != b.At(x, y)) {
                ++different;
                around = RECT{std::min<LONG>(around.left, x), std::min<LONG>(around.top, y),
                              std::max<LONG>(around.right, x + 1), std::max<LONG>(around.bottom, y + 1)};
            }
    return different == 0 ? "none" : std::to_string(different) + " in " + RectText(around);
}

void SaveArtifact(const Capture& capture, const char* name)
{
    const std::wstring path = ArtifactPath(std::string(name) + ".bmp");

    // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 15 + 1 = 16. The outer
    // remainder makes the padding 0, not 4, when the row already fits, as the 12 bytes of a width
    // of 4 do.
    const int rowBytes = capture.width * 3 + (4 - capture.width * 3 % 4) % 4;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = capture.width;
    header.biHeight = capture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = rowBytes * capture.height;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::vector<unsigned char> rows(header.biSizeImage);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x) {
            // The positive biHeight means the file's first row is the bottom one, so the rows are
            // taken in reverse.
            const COLORREF pixel = capture.At(x, capture.height - 1 - y);
            unsigned char* out = &rows[static_cast<size_t>(y) * rowBytes + x * 3];
            // A 24-bit BMP stores blue first. The padding bytes stay zero from the vector's
            // construction.
            out[0] = GetBValue(pixel);
            out[1] = GetGValue(pixel);
            out[2] = GetRValue(pixel);
        }
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, &file, sizeof(file), &written, nullptr);
    WriteFile(handle, &header, sizeof(header), &written, nullptr);
    WriteFile(handle, rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr);
    CloseHandle(handle);
}
