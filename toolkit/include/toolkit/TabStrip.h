// A one-row strip of themed tabs with one selected: the stylus and the keys select, and the
// parent hears of it as a native tab control's parent would (TCN_SELCHANGE, TCN_KEYDOWN for keys
// the strip leaves alone). Owners append tabs and call Refresh.
#pragma once

#include "toolkit/BufferedPaint.h"
#include "toolkit/Tab.h"
#include "toolkit/Window.h"

#include <common/SharedHandle.h>

#include <commctrl.h>

#include <vector>

class TabStrip : public Window {
public:
    explicit TabStrip(HWND parent);
    ~TabStrip() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<SharedHandle<Tab>>& Tabs() { return m_tabs; }
    int Selection() const { return m_selection; }
    int ScrollOffset() const { return m_scrollOffset; }
    bool HasFocus() const { return m_hasFocus; }

    virtual void DrawTab(int index, HDC dc, const RECT& rect);
    virtual void SelectTab(int index);
    virtual void SelectPrevious();
    virtual void SelectNext();
    virtual void Layout();
    virtual void EnsureVisible(int index);
    // In client coordinates: the stored rectangle moved by the scroll offset.
    virtual RECT GetTabRect(int index);
    // At a point in content coordinates; -1 when no tab is there.
    virtual int HitTest(int x, int y);
    // Call after every change of the tabs.
    virtual void Refresh();
    virtual void PaintContent(HDC dc, const RECT& rect);
    virtual void DrawBackground(HDC dc, const RECT& rect);
    virtual void DrawTabs(HDC dc, const RECT& rect);
    virtual void NotifySelectionChanged(int index);

    // The widest a tab is laid out, given the widths its tabs ask for and the strip's client width:
    // no limit while they all fit; otherwise the widest give way until all fit, but none below a
    // third of the strip. A long text is shortened rather than pushing the other tabs off.
    static int WidestTab(const std::vector<int>& widths, int clientWidth);

protected:
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnPrintClient(HWND window, HDC dc, UINT flags) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

    void ClampSelection();
    int Count() const { return static_cast<int>(m_tabs.size()); }

    bool m_hasFocus { false };
    int m_selection { 0 };
    int m_unit { 0 };
    int m_clientWidth { 0 };
    int m_scrollOffset { 0 };
    int m_contentRight { 0 };
    std::vector<SharedHandle<Tab>> m_tabs;
    std::vector<RECT> m_tabRects; // content coordinates

private:
    OffscreenBitmap m_offscreen;
};
