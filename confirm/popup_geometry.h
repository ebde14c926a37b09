// Where the exit popup goes: centred on the main window's outer rectangle, never clamped.
#pragma once

constexpr int PopupWidth = 520;
constexpr int PopupHeight = 250;

struct PopupOrigin {
    int x;
    int y;
};

PopupOrigin ComputePopupOrigin(int left, int top, int right, int bottom);

// The portrait is always this wide and 250 high, whatever the bitmap's own size.
int PortraitWidth();
