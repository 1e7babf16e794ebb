#include "toolkit/ControlColours.h"

#include "toolkit/ThemeManager.h"

namespace {

Theme* CurrentTheme()
{
    ThemeManager* manager = GetThemeManager();
    return manager ? manager->CurrentTheme() : nullptr;
}

HBRUSH BackgroundBrush()
{
    Theme* theme = CurrentTheme();
    return CreateSolidBrush(theme ? theme->WindowBackground : RGB(255, 255, 255));
}

}

ControlColours::ControlColours()
    : m_backgroundBrush(BackgroundBrush())
{
}

void ControlColours::Refresh()
{
    m_backgroundBrush.Reset(BackgroundBrush());
}

LRESULT ControlColours::Apply(HDC dc) const
{
    if (Theme* theme = CurrentTheme()) {
        SetTextColor(dc, theme->Text);
        SetBkColor(dc, theme->WindowBackground);
    }
    return reinterpret_cast<LRESULT>(m_backgroundBrush.Get());
}
