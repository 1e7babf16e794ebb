// A one-line label in a rounded frame whose text, when too wide for the frame, scrolls round
// continuously at one screen point per 100 ms. Taps go through to the parent.
#pragma once

#include "toolkit/Window.h"

#include <cstdint>
#include <string>

class ScrollingLabel : public Window {
public:
    ScrollingLabel(HWND parent, const WCHAR* text, bool ruleLine);
    ~ScrollingLabel() override;

    void SetText(const WCHAR* text);
    bool IsScrolling() const { return m_scrolling; }
    float Offset() const { return m_offset; }

protected:
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    void ForwardToParent(UINT message, int x, int y, UINT keys) const;

    std::u16string m_text;
    DWORD m_lastTick { 0 };
    float m_offset { 0 };
    float m_step { 1 };
    bool m_scrolling { false };
    bool m_ruleLine { false };
};
