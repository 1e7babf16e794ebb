// The toolkit's list: owner-drawn rows stacked vertically, scrolled by the scroll bar, the keys
// and the kinetic stylus drag, with one selected row. Owners fill the rows and call Refresh;
// the parent hears of selection changes as WM_NOTIFY with kListSelectionChanged.
#pragma once

#include "toolkit/BufferedPaint.h"
#include "toolkit/KineticScrollView.h"
#include "toolkit/ListItem.h"

#include <common/SharedHandle.h>

#include <deque>
#include <vector>

// The notification code of a selection change (the platform's item-activate code).
inline constexpr UINT kListSelectionChanged = static_cast<UINT>(-114);

class ListControl : public KineticScrollView {
public:
    using Rows = std::deque<SharedHandle<ListItem>>;

    explicit ListControl(HWND parent);
    ~ListControl() override;

    Rows& GetRows() { return m_rows; }
    int Selection() const { return m_selection; }
    bool HasFocus() const { return m_hasFocus; }
    int PaintedRowCount() const { return m_paintedRowCount; }
    void SetUseWindowBackground(bool use) { m_useWindowBackground = use; }
    // The list takes the bitmap over and deletes it.
    void SetBackgroundBitmap(HBITMAP bitmap);

    virtual void DrawItem(int index, HDC dc, const RECT& row);
    virtual void PaintItems(HWND window, HDC dc, int reserved, const PAINTSTRUCT* paint);
    virtual int TotalHeight();
    // Room along the bottom that the rows scroll clear of, for what a subclass draws there.
    virtual int ReservedBottom();
    virtual void Layout();
    virtual void Restack();
    virtual void EnsureVisible(int index);
    virtual RECT GetItemRect(int index);
    virtual int HitTest(int x, int y);
    // Call after every change of the rows: keeps the selection valid, lays out and repaints.
    virtual void Refresh();
    virtual void ClampSelection();
    virtual void SetSelection(int index);
    virtual void NotifySelectionChanged(int index);
    virtual void DrawBackground(HDC dc, int left, int top, int right, int bottom);

    // Focuses the list and selects the row under a client point; false when none is there.
    bool SelectAt(HWND window, int x, int y);

protected:
    LRESULT OnContextMenu(HWND window, HWND target, int x, int y) override;
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnMouseMove(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

    int m_selection { 0 };
    bool m_hasFocus { false };
    bool m_useWindowBackground { false };
    Rows m_rows;
    std::deque<RECT> m_extents; // content coordinates
    int m_paintedRowCount { 0 };
    // The rows the last paint drew: only they keep pictures of themselves, so a long list holds
    // those of one screen.
    std::vector<SharedHandle<ListItem>> m_paintedRows;
    HBITMAP m_backgroundBitmap { nullptr };

private:
    int Count() const { return static_cast<int>(m_rows.size()); }
    OffscreenBitmap m_offscreen; // every paint, and so every flick step, draws through it
    // The focus leaves the list for the previous (true) or next control of the form.
    void LeaveList(bool backwards);
    void OpenSelectedRowMenu();
};
