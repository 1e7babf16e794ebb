#include "user/SystemMetrics.h"

#include "display/Screen.h"

#include <win/user.h>

namespace platform::user {

int SystemMetrics::scaled(int pixels_at_96)
{
    return pixels_at_96 * display::Screen().dpi / 96;
}

RECT SystemMetrics::work_area()
{
    const auto& screen = display::Screen();
    return RECT { 0, display::TaskBarHeight(), screen.width, screen.height };
}

int SystemMetrics::get(int index)
{
    const auto& screen = display::Screen();
    switch (index) {
    case SM_CXSCREEN:
        return screen.width;
    case SM_CYSCREEN:
        return screen.height;
    case SM_CXFULLSCREEN:
        return screen.width;
    case SM_CYFULLSCREEN:
        return screen.height - display::TaskBarHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return scaled(13);
    case SM_CYCAPTION:
    case SM_CYMENU:
        return scaled(26);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXEDGE:
    case SM_CYEDGE:
        return scaled(2) / 2 + 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return scaled(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return scaled(16);
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return scaled(75);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return scaled(8);
    case SM_MOUSEPRESENT:
        return 0;
    case SM_DEBUG:
        return 0;
    default:
        return 0;
    }
}

}
