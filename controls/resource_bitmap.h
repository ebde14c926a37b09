// Drawing a bitmap of the program's own resources, stretched, with nothing kept afterwards.
#pragma once

#include <windows.h>

// Loads bitmap `id`, stretches all of it over (0, 0, width, height) of dc in the DC's current
// stretching mode, and releases everything it made. Draws nothing if the bitmap cannot be loaded
// or its size cannot be read.
void StretchResourceBitmap(HDC dc, int id, int width, int height);
