// The banner, tips and status rows share one column centred in the client area.
#include "layout.h"

CenteredColumn ComputeCenteredColumn(int clientWidth)
{
    CenteredColumn column;
    column.contentWidth = clientWidth < 520 ? clientWidth - 40 : 520;
    column.columnX = (clientWidth - column.contentWidth) / 2;
    return column;
}
