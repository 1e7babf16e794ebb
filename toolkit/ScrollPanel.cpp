#include "toolkit/ScrollPanel.h"

#include "toolkit/FontCache.h"
#include "toolkit/ScrollingLabel.h"
#include "toolkit/ThemeManager.h"

#include <api/Events.h>
#include <api/Names.h>
#include <common/PaintDC.h>

#include <algorithm>

namespace {

constexpr int32_t kSideMarginPercent = 2;

}

ScrollPanel::ScrollPanel(HWND parent, HWND previousControl)
    : KineticScrollView(parent)
    , m_layout(std::make_unique<LayoutManager>(*this))
    , m_rowHeight(GetLineHeight() * 8 / 6)
    , m_previousControl(previousControl)
{
    m_rowGap = m_rowHeight / 5;
    m_topMargin = 2 * m_rowHeight / 5;
    m_initialCursor.left = kSideMarginPercent;
    m_initialCursor.top = m_topMargin;
    m_initialCursor.right = -kSideMarginPercent;
    m_initialCursor.bottom = -m_topMargin;
    m_initialCursor.leftPercent = true;
    m_initialCursor.rightPercent = true;
    m_rowCursor = m_initialCursor;
    m_refreshSubscription = QV_EventSubscribe(&ScrollPanel::OnGuiRefresh, kEventGuiRefresh, this, 0);
}

ScrollPanel::~ScrollPanel()
{
    if (m_refreshSubscription)
        QV_EventUnsubscribe(m_refreshSubscription);
    m_layout.reset();
    m_headings.clear();
}

void ScrollPanel::Show()
{
    Window::Show();
    Redraw(false);
}

void ScrollPanel::Redraw(bool immediate)
{
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | (immediate ? RDW_UPDATENOW : 0));
}

void ScrollPanel::MoveCursorDown(int32_t pixels)
{
    m_rowCursor.top += pixels;
    m_rowCursor.bottom = m_rowCursor.top + m_rowHeight;
}

void ScrollPanel::AddRow(HWND control, int32_t rows)
{
    LayoutSpec spec = m_rowCursor;
    spec.bottom = spec.top + rows * m_rowHeight;
    m_layout->Place(control, spec);
    MoveCursorDown(rows * m_rowHeight);
}

void ScrollPanel::AddRowPair(HWND first, HWND second, int32_t firstWidth, int32_t secondWidth, int32_t gap)
{
    int32_t x = m_rowCursor.left;
    const HWND controls[] = { first, second };
    const int32_t widths[] = { firstWidth, secondWidth };
    for (int i = 0; i < 2; ++i) {
        if (controls[i]) {
            LayoutSpec spec = m_rowCursor;
            spec.left = x;
            spec.right = x + widths[i];
            spec.leftPercent = true;
            spec.rightPercent = true;
            // One row high even when nothing was placed before.
            spec.bottom = spec.top + m_rowHeight;
            m_layout->Place(controls[i], spec);
        }
        x += widths[i] + gap;
    }
    MoveCursorDown(m_rowHeight);
}

void ScrollPanel::AddRowsFor(HWND control, int32_t height, int32_t leastRows)
{
    const int32_t rowHeight = std::max<int32_t>(m_rowHeight, 1);
    AddRow(control, std::max(leastRows, (height + rowHeight - 1) / rowHeight));
}

void ScrollPanel::AddCaptioned(HWND caption, HWND field, int32_t rows)
{
    AddRow(caption);
    AddGap();
    AddRow(field, rows);
}

void ScrollPanel::AddGap(int32_t gaps)
{
    MoveCursorDown(gaps * m_rowGap);
}

void ScrollPanel::AddHeading(const WCHAR* text)
{
    MoveCursorDown(3 * m_rowGap);
    auto heading = std::make_unique<ScrollingLabel>(hwnd(), text, true);
    AddRow(heading->hwnd());
    m_headings.push_back(std::move(heading));
    MoveCursorDown(2 * m_rowGap);
}

void ScrollPanel::ResetRows()
{
    m_rowCursor = m_initialCursor;
    for (HWND child = GetWindow(hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        m_layout->Remove(child);
    m_headings.clear();
}

void ScrollPanel::EnableSip()
{
    if (!m_sipWindow) {
        m_sipWindow = CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, -1, -1, 0, 0, hwnd(),
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(-1)), GetModuleHandleW(nullptr),
                                      nullptr);
    }
    m_layout->Layout(true);
    Redraw(false);
}

LRESULT ScrollPanel::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    return 0;
}

LRESULT ScrollPanel::OnNotify(HWND window, int controlId, NMHDR* header)
{
    return SendMessageW(GetParent(window), WM_NOTIFY, static_cast<WPARAM>(controlId), reinterpret_cast<LPARAM>(header));
}

LRESULT ScrollPanel::OnCtlColor(HWND, HDC dc, HWND, int)
{
    return m_colours.Apply(dc);
}

LRESULT ScrollPanel::OnCtlColorEdit(HWND, HDC dc, HWND, int)
{
    return m_colours.Apply(dc);
}

LRESULT ScrollPanel::OnCtlColorButton(HWND, HDC dc, HWND, int)
{
    return m_colours.Apply(dc);
}

LRESULT ScrollPanel::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT ScrollPanel::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    // Children hand up Tab only with Ctrl held; plain Tab comes as WM_NEXTDLGCTL.
    if (down && key == VK_TAB) {
        PostMessageW(GetParent(window), WM_KEYDOWN, VK_TAB, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
        return 0;
    }
    return KineticScrollView::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

LRESULT ScrollPanel::OnPaint(HWND window)
{
    PaintDC paint(window);
    RECT client {};
    GetClientRect(window, &client);
    if (ThemeManager* manager = GetThemeManager())
        manager->CurrentTheme()->FillBackground(paint.Handle(), client);
    return 0;
}

void ScrollPanel::ScrollToPosition(int position)
{
    SetScrollPos(hwnd(), SB_VERT, position, TRUE);
    SendMessageW(hwnd(), WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, position), 0);
}

LRESULT ScrollPanel::OnNextDlgCtl(HWND, WPARAM wParam, LPARAM lParam)
{
    if (lParam) {
        SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    const bool backwards = wParam != 0;
    HWND focus = GetFocus();
    const std::vector<HWND>& stops = m_layout->TabOrder();
    HWND next = m_layout->NextTabStop(focus, backwards);
    // At either end, also when the stops beyond the focus are hidden or disabled, the focus leaves.
    const bool atEnd = next == focus && std::find(stops.begin(), stops.end(), focus) != stops.end();
    if (!atEnd) {
        if (next)
            SetFocus(next);
        return 0;
    }
    if (backwards) {
        ScrollToPosition(0);
        if (m_previousControl)
            SetFocus(m_previousControl);
        return 0;
    }
    const SCROLLINFO scroll = VerticalScroll(SIF_RANGE | SIF_PAGE);
    if (scroll.nMax != 0)
        ScrollToPosition(scroll.nMax - static_cast<int>(scroll.nPage) + 1);
    if (m_nextControl)
        SetFocus(m_nextControl);
    return 0;
}

LRESULT ScrollPanel::OnSetFocus(HWND window, HWND losing)
{
    const std::vector<HWND>& stops = m_layout->TabOrder();
    auto usable = [](HWND stop) { return IsWindowEnabled(stop) && IsWindowVisible(stop); };
    HWND target = nullptr;
    if (m_nextControl && losing == m_nextControl) {
        auto last = std::find_if(stops.rbegin(), stops.rend(), usable);
        target = last == stops.rend() ? nullptr : *last;
    } else {
        auto first = std::find_if(stops.begin(), stops.end(), usable);
        target = first == stops.end() ? nullptr : *first;
    }
    if (target)
        SetFocus(target);
    else
        PostMessageW(GetParent(window), WM_NEXTDLGCTL, 0, 0);
    return 0;
}

LRESULT ScrollPanel::OnSize(HWND, UINT, int, int)
{
    m_layout->Layout(true);
    Redraw(true);
    return 0;
}

LRESULT ScrollPanel::OnVScroll(HWND window, HWND bar, int code, int position)
{
    KineticScrollView::OnVScroll(window, bar, code, position);
    m_layout->Layout(false);
    Redraw(true);
    return 0;
}

intptr_t ScrollPanel::OnGuiRefresh(void* context, void*)
{
    auto* panel = static_cast<ScrollPanel*>(context);
    panel->m_colours.Refresh();
    panel->m_layout->Layout(true);
    panel->Redraw(true);
    return 0;
}
