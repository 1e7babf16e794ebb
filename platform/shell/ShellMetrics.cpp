#include "shell/ShellMetrics.h"

#include "display/Screen.h"
#include "shell/InputPanel.h"

namespace platform::shell {

int Scaled(int pixels)
{
    return pixels * display::Screen().dpi / 96;
}

int NavigationBarHeight()
{
    return Scaled(26);
}

int MenuBarHeight()
{
    return Scaled(26);
}

RECT WorkArea(bool leave_menu_bar)
{
    const auto& screen = display::Screen();
    RECT area { 0, NavigationBarHeight(), screen.width, screen.height };
    if (leave_menu_bar) {
        area.bottom -= MenuBarHeight();
        if (InputPanel::instance().visible())
            area.bottom = InputPanel::instance().panel_rect().top;
    }
    return area;
}

}
