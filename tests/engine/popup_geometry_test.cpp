// The exit popup's origin, centred on the main window's outer rectangle, and the portrait width.
#include <gtest/gtest.h>

#include "popup_geometry.h"

TEST(PopupGeometry, OriginCentresThePopupOnTheMainWindow)
{
    const struct {
        int left, top, right, bottom;
        int x, y;
    } cases[] = {
        {100, 100, 700, 570, 140, 210},    // where the main window starts
        {100, 100, 701, 571, 140, 210},    // odd sizes: the half pixel is dropped
        {0, 0, 600, 470, 40, 110},
        {-1500, -300, -900, 170, -1460, -190},  // a monitor left of and above the primary
        {-601, 0, 0, 470, -561, 110},      // an odd width left of the primary monitor
        {900, 700, 1500, 1170, 940, 810},  // never clamped to the screen
    };
    for (const auto& c : cases) {
        const PopupOrigin origin = ComputePopupOrigin(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(origin.x, c.x) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        EXPECT_EQ(origin.y, c.y) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

TEST(PopupGeometry, PortraitIs237Wide)
{
    EXPECT_EQ(PortraitWidth(), 237);
}
