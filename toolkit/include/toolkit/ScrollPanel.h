// The scrolling container that forms are built on: controls stacked in rows from top to bottom,
// spanning the panel's width in percent, scrolled by bar and stylus. The focus runs through its
// children and out to the controls before and after it; commands and notifications of its
// children go on to its parent, and its colours follow the theme.
#pragma once

#include "toolkit/ControlColours.h"
#include "toolkit/KineticScrollView.h"
#include "toolkit/LayoutManager.h"

#include <api/Types.h>

#include <cstdint>
#include <memory>
#include <vector>

class ScrollingLabel;

class ScrollPanel : public KineticScrollView {
public:
    // `previousControl` takes the focus when it leaves the first child backwards.
    ScrollPanel(HWND parent, HWND previousControl);
    ~ScrollPanel() override;

    void Show() override;
    // Repaints the panel and all its children, at once when `immediate`.
    virtual void Redraw(bool immediate);

    // Places a control in the next `rows` rows, across the panel.
    void AddRow(HWND control, int32_t rows = 1);
    // Places up to two controls side by side in the next row; widths and gap in percent of the
    // panel's width. A null control still takes its width and the gap.
    void AddRowPair(HWND first, HWND second, int32_t firstWidth, int32_t secondWidth, int32_t gap);
    // Places a control in the rows its `height` in pixels fills, and in at least `leastRows`.
    void AddRowsFor(HWND control, int32_t height, int32_t leastRows = 1);
    // A caption over its field: the caption's row, a gap, then the field in `rows` rows.
    void AddCaptioned(HWND caption, HWND field, int32_t rows = 1);
    // Leaves `gaps` row gaps of space before the next row.
    void AddGap(int32_t gaps = 1);
    // A heading with a rule line, set apart from the rows around it.
    void AddHeading(const WCHAR* text);
    // Forgets every row and deletes the headings, for a fresh fill; the owner's controls stay.
    void ResetRows();
    // The input panel comes up while an edit field of the panel has the focus.
    void EnableSip();

    // Takes the focus when it leaves the last child forwards.
    void SetNextControl(HWND control) { m_nextControl = control; }
    HWND NextControl() const { return m_nextControl; }
    HWND PreviousControl() const { return m_previousControl; }
    LayoutManager& Layout() { return *m_layout; }
    int32_t RowHeight() const { return m_rowHeight; }
    int32_t RowGap() const { return m_rowGap; }
    const LayoutSpec& RowCursor() const { return m_rowCursor; }

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnCtlColor(HWND window, HDC dc, HWND control, int kind) override;
    LRESULT OnCtlColorEdit(HWND window, HDC dc, HWND control, int kind) override;
    LRESULT OnCtlColorButton(HWND window, HDC dc, HWND control, int kind) override;
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    // Ctrl+Tab that a child handed up goes on to the form, which switches pages with it.
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(HWND window, int controlId, NMHDR* header) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;
    LRESULT OnVScroll(HWND window, HWND bar, int code, int position) override;

private:
    static intptr_t OnGuiRefresh(void* context, void* parameter);
    void MoveCursorDown(int32_t pixels);
    void ScrollToPosition(int position);

    std::unique_ptr<LayoutManager> m_layout;
    ControlColours m_colours;
    Subscription* m_refreshSubscription { nullptr };
    HWND m_sipWindow { nullptr };
    LayoutSpec m_initialCursor;
    LayoutSpec m_rowCursor;
    std::vector<std::unique_ptr<ScrollingLabel>> m_headings;
    int32_t m_rowHeight { 0 };
    int32_t m_rowGap { 0 };
    int32_t m_topMargin { 0 };
    HWND m_previousControl { nullptr };
    HWND m_nextControl { nullptr };
};
