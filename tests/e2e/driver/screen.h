// Pixels read from the real screen, and pictures drawn here to compare them with.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "limits.h"
#include "pump.h"

struct Capture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int Count(COLORREF colour) const;
    int CountIn(RECT part, COLORREF colour) const;  // within that rectangle of the capture
    int Matching(const Capture& other) const;  // pixels equal at the same place
    int Size() const { return width * height; }
};
Capture CaptureScreen(RECT screenRect);
// Captures the screen rectangle until `ready` holds for the capture or the limit runs out, and
// returns the last capture: a check waits so for a repaint, then checks what it shows.
template <typename Ready>
Capture CaptureWhen(RECT screenRect, Ready ready, DWORD timeoutMs = AnswerLimitMs)
{
    Capture capture;
    PumpUntil([&] { return ready(capture = CaptureScreen(screenRect)); }, timeoutMs);
    return capture;
}

// The same, once two captures in a row are alike as well: a window that has painted what `ready`
// looks for may still be painting the rest (under Wine 10 a label repaints once more soon after).
template <typename Ready>
Capture SteadyCaptureWhen(RECT screenRect, Ready ready, DWORD timeoutMs = AnswerLimitMs)
{
    Capture last;
    return CaptureWhen(
        screenRect,
        [&](const Capture& c) {
            const bool steady = ready(c) && c.Matching(last) == c.Size();
            last = c;
            return steady;
        },
        timeoutMs);
}

// A bitmap of the program's own resources, stretched as the program does (default mode).
Capture StretchedProgramBitmap(int id, int width, int height);
// Text drawn here as a STATIC draws it, for comparison with what the program shows.
Capture DrawnText(const wchar_t* text, const LOGFONTW& font, COLORREF colour, COLORREF background, int width,
                  int height, UINT format);

// A rounded button's body as the program draws it: RoundRect's corners on the parent's background.
Capture DrawnButtonBody(int width, int height, COLORREF body, COLORREF outline, COLORREF background);
// Pixels that differ between two captures of one size in the four square x square corners.
int CornerDifferences(const Capture& shown, const Capture& drawn, int square);

// The pixels inside a window region where two captures of the window differ, as a count and the
// rectangle around them, or "none", for a check to print. Outside the region a capture shows what
// lies beneath, which repaints in its own time.
std::string DifferencesWithin(HRGN region, const Capture& a, const Capture& b);

void SaveArtifact(const Capture& capture, const char* name);  // a .bmp in the artefacts folder
