// The exit popup's origin and its portrait's width.
#include "popup_geometry.h"

PopupOrigin ComputePopupOrigin(int left, int top, int right, int bottom)
{
    return PopupOrigin{left + (right - left) / 2 - PopupWidth / 2, top + (bottom - top) / 2 - PopupHeight / 2};
}

int PortraitWidth()
{
    // The portrait's designed proportions, 355 by 373, scaled to the popup's height; truncated.
    return static_cast<int>(PopupHeight * 355.0 / 373.0);
}
