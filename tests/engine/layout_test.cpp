// The centred column of the main window, from the client width.
#include <gtest/gtest.h>

#include "layout.h"

// Checks a 520-wide column centred with halves rounded down (585 gives 65 / 2 = 32), and below 520
// a margin of 20 on each side: 519 leaves 479, and 40 leaves 0.
TEST(Layout, CentredColumnFollowsTheClientWidth)
{
    const struct {
        int clientWidth;
        int contentWidth;
        int columnX;
    } cases[] = {
        {584, 520, 32}, {585, 520, 32}, {520, 520, 0}, {594, 520, 37},
        {519, 479, 20}, {500, 460, 20}, {40, 0, 20},
    };
    for (const auto& c : cases) {
        const CenteredColumn column = ComputeCenteredColumn(c.clientWidth);
        EXPECT_EQ(column.contentWidth, c.contentWidth) << "client width " << c.clientWidth;
        EXPECT_EQ(column.columnX, c.columnX) << "client width " << c.clientWidth;
    }
}
