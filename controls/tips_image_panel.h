// The picture panel of the main window, class "TipsImageClass".
#pragma once

#include <windows.h>

LRESULT CALLBACK TipsImagePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
