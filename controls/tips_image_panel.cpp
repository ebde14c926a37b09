// The picture panel: for now its class background is all it shows.
#include "tips_image_panel.h"

LRESULT CALLBACK TipsImagePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}
