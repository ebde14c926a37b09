// Pure geometry of the main window, kept free of Win32 so the host tests can check it.
#pragma once

struct CenteredColumn {
    int contentWidth;
    int columnX;
};

CenteredColumn ComputeCenteredColumn(int clientWidth);
