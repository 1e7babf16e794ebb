// How native controls on a toolkit surface are coloured: the theme's text on its window
// background, painted with a brush of that background that is re-made when the theme changes.
#pragma once

#include <windows.h>

#include <common/GdiObject.h>

class ControlColours {
public:
    ControlColours();

    // After a theme change.
    void Refresh();
    // Sets the control's text and background colours; the result is the brush to paint it with.
    LRESULT Apply(HDC dc) const;

private:
    GdiObject m_backgroundBrush;
};
