// Four dots that pulse one after the other, with an optional text above them: what a screen shows
// while it waits for the server. The animation follows the tick count, so a late repaint shows the
// right phase rather than a stale one.
#pragma once

#include "toolkit/Window.h"

#include <cstdint>
#include <string>

class BusyIndicator : public Window {
public:
    BusyIndicator(HWND parent, const WCHAR* text);
    ~BusyIndicator() override;

protected:
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    DWORD m_startTick { 0 };
    std::u16string m_text;
};
