// A tab strip for more tabs than fit: arrow boxes at the ends show where tabs are hidden and step
// the selection, and the strip glides on a 25 ms timer until the selected tab is in the middle.
#pragma once

#include "toolkit/TabStrip.h"

class ScrollingTabStrip : public TabStrip {
public:
    explicit ScrollingTabStrip(HWND parent);

    int TargetOffset() const { return m_targetOffset; }

    void EnsureVisible(int index) override;
    void Refresh() override;
    void PaintContent(HDC dc, const RECT& rect) override;
    virtual void DrawScrollArrows(HDC dc);

    // Whether the boxes show: tabs are hidden to that side.
    bool LeftArrowShown();
    bool RightArrowShown();

protected:
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    int ArrowWidth();

    int m_targetOffset { 0 };
};
