#include "toolkit/ListControl.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/ThemeManager.h"

#include <aygshell.h>

#include <algorithm>

namespace {

// Where Enter opens a row's menu, inside its top-left corner.
constexpr int kMenuPointInset = 5;

}

ListControl::ListControl(HWND parent)
    : KineticScrollView(parent)
{
    Refresh();
    Show();
}

ListControl::~ListControl()
{
    if (m_backgroundBitmap)
        DeleteObject(m_backgroundBitmap);
    m_extents.clear();
    m_paintedRows.clear();
    m_rows.clear();
}

void ListControl::SetBackgroundBitmap(HBITMAP bitmap)
{
    if (m_backgroundBitmap && m_backgroundBitmap != bitmap)
        DeleteObject(m_backgroundBitmap);
    m_backgroundBitmap = bitmap;
}

void ListControl::Refresh()
{
    ClampSelection();
    Layout();
    Invalidate(false);
}

void ListControl::ClampSelection()
{
    if (m_selection >= Count())
        m_selection = Count() - 1;
    if (m_selection < 0)
        m_selection = 0;
}

void ListControl::SetSelection(int index)
{
    if (index == m_selection)
        return;
    Invalidate(false);
    m_selection = index;
    NotifySelectionChanged(index);
}

void ListControl::NotifySelectionChanged(int)
{
    NMHDR header {};
    header.hwndFrom = hwnd();
    header.idFrom = 0;
    header.code = kListSelectionChanged;
    SendMessageW(GetParent(hwnd()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

int ListControl::ReservedBottom()
{
    return 0;
}

int ListControl::TotalHeight()
{
    int total = 0;
    for (SharedHandle<ListItem>& row : m_rows)
        total += row->Height();
    return total;
}

void ListControl::Layout()
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    const SCROLLINFO scroll = VerticalScroll(SIF_RANGE | SIF_PAGE);
    m_extents.clear();
    int y = 0;
    for (SharedHandle<ListItem>& row : m_rows) {
        const int height = row->Height();
        m_extents.push_back(RECT { client.left, y, client.right, y + height });
        y += height;
    }
    y += ReservedBottom();
    if (scroll.nMax != y || static_cast<int>(scroll.nPage) != client.bottom) {
        SCROLLINFO range {};
        range.cbSize = sizeof(range);
        range.fMask = SIF_RANGE | SIF_PAGE;
        range.nMin = scroll.nMin;
        range.nMax = y;
        range.nPage = static_cast<UINT>(client.bottom);
        SetScrollInfo(hwnd(), SB_VERT, &range, TRUE);
    }
}

void ListControl::Restack()
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    int y = 0;
    for (RECT& extent : m_extents) {
        const int height = extent.bottom - extent.top;
        extent = RECT { client.left, y, client.right, y + height };
        y += height;
    }
    SCROLLINFO range {};
    range.cbSize = sizeof(range);
    range.fMask = SIF_RANGE | SIF_PAGE;
    range.nMax = y + ReservedBottom();
    range.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(hwnd(), SB_VERT, &range, TRUE);
}

RECT ListControl::GetItemRect(int index)
{
    if (index < 0 || index >= static_cast<int>(m_extents.size()))
        return RECT {};
    RECT row = m_extents[static_cast<size_t>(index)];
    OffsetRect(&row, 0, -GetScrollPos());
    return row;
}

int ListControl::HitTest(int x, int y)
{
    const POINT point { x, y };
    for (int i = 0; i < static_cast<int>(m_extents.size()); ++i) {
        const RECT row = GetItemRect(i);
        if (PtInRect(&row, point))
            return i;
    }
    return -1;
}

void ListControl::EnsureVisible(int index)
{
    if (index < 0 || m_rows.empty() || index >= Count())
        return;
    const RECT row = GetItemRect(index);
    RECT client {};
    GetClientRect(hwnd(), &client);
    client.bottom -= ReservedBottom();
    const int position = GetScrollPos();
    int wanted = position;
    if (row.top < client.top)
        wanted = position + (row.top - client.top);
    if (row.bottom > client.bottom)
        wanted += row.bottom - client.bottom;
    if (wanted == position) {
        Invalidate(false);
        return;
    }
    SetScrollPos(hwnd(), SB_VERT, wanted, TRUE);
    KineticScrollView::OnVScroll(hwnd(), nullptr, SB_THUMBPOSITION, wanted);
}

void ListControl::DrawBackground(HDC dc, int left, int top, int right, int bottom)
{
    const RECT area { left, top, right, bottom };
    GetThemeManager()->CurrentTheme()->DrawListBackground(dc, area, m_useWindowBackground, m_backgroundBitmap);
}

void ListControl::DrawItem(int index, HDC dc, const RECT& row)
{
    ListItem* item = m_rows[static_cast<size_t>(index)].Get();
    const bool selected = index == m_selection;
    item->DrawBackground(dc, row, index, m_hasFocus, selected);
    item->Draw(dc, row, m_hasFocus, selected);
}

void ListControl::PaintItems(HWND window, HDC dc, int, const PAINTSTRUCT* paint)
{
    RECT client {};
    GetClientRect(window, &client);
    DrawBackground(dc, client.left, client.top, client.right, client.bottom);
    const int scroll = GetScrollPos();
    const RECT& update = paint ? paint->rcPaint : client;
    HDC visibility = paint ? paint->hdc : dc;
    m_paintedRowCount = 0;
    std::vector<SharedHandle<ListItem>> before;
    before.swap(m_paintedRows);
    const int count = std::min(Count(), static_cast<int>(m_extents.size()));
    int i = 0;
    while (i < count && m_extents[static_cast<size_t>(i)].bottom < scroll + update.top)
        ++i;
    for (; i < count; ++i) {
        if (m_extents[static_cast<size_t>(i)].top > scroll + update.bottom)
            break;
        const RECT row = GetItemRect(i);
        if (!RectVisible(visibility, &row))
            continue;
        m_paintedRows.push_back(m_rows[static_cast<size_t>(i)]);
        DrawItem(i, dc, row);
        ++m_paintedRowCount;
    }
    for (SharedHandle<ListItem>& row : before)
        if (std::find(m_paintedRows.begin(), m_paintedRows.end(), row) == m_paintedRows.end())
            row->ForgetPicture();
}

LRESULT ListControl::OnPaint(HWND window)
{
    BufferedPaint paint(window, &m_offscreen);
    PaintItems(window, paint.Handle(), 0, &paint.Paint());
    return 0;
}

LRESULT ListControl::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT ListControl::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT ListControl::OnSize(HWND, UINT, int, int)
{
    Refresh();
    return 0;
}

bool ListControl::SelectAt(HWND window, int x, int y)
{
    const int index = HitTest(x, y);
    if (GetFocus() != window) {
        SetFocus(window);
        if (index >= 0) {
            const RECT row = GetItemRect(index);
            InvalidateRect(window, &row, FALSE);
        }
    }
    if (index < 0)
        return false;
    SetSelection(index);
    return true;
}

void ListControl::LeaveList(bool backwards)
{
    SetFocus(hwnd());
    PostMessageW(GetParent(hwnd()), WM_NEXTDLGCTL, backwards ? 1 : 0, 0);
}

void ListControl::OpenSelectedRowMenu()
{
    if (m_rows.empty())
        return;
    const RECT row = GetItemRect(m_selection);
    POINT point { row.left + kMenuPointInset, row.top + kMenuPointInset };
    ClientToScreen(hwnd(), &point);
    OnContextMenu(hwnd(), hwnd(), point.x, point.y);
}

LRESULT ListControl::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (!down)
        return 0;
    const int count = Count();
    int index = m_selection;
    const bool backwards = key == VK_UP || key == VK_LEFT || (key == VK_TAB && IsKeyHeld(VK_SHIFT));
    switch (key) {
    case VK_TAB:
        if (IsKeyHeld(VK_CONTROL)) {
            SendMessageW(GetParent(window), WM_KEYDOWN, VK_TAB, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
            return 0;
        }
        [[fallthrough]];
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
        if (backwards) {
            if (m_selection > 0)
                index = m_selection - 1;
            else
                LeaveList(true);
        } else if (count == 0 || m_selection == count - 1) {
            LeaveList(false);
        } else {
            index = m_selection + 1;
        }
        break;
    case VK_HOME:
        SetSelection(0);
        EnsureVisible(m_selection);
        return 0;
    case VK_END:
        SetSelection(count > 0 ? count - 1 : 0);
        EnsureVisible(m_selection);
        return 0;
    case VK_PRIOR:
        // A paint that met no row leaves the page count at 0; the row stays within the list.
        m_selection = std::min(std::max(m_selection - m_paintedRowCount + 1, 0), std::max(count - 1, 0));
        EnsureVisible(m_selection);
        return 0;
    case VK_NEXT: {
        const int next = m_selection + m_paintedRowCount - 1;
        if (count == 0)
            m_selection = 0;
        else if (static_cast<unsigned>(next) >= static_cast<unsigned>(count))
            m_selection = count - 1;
        else
            m_selection = next;
        EnsureVisible(m_selection);
        return 0;
    }
    case VK_RETURN:
    case VK_APPS:
        OpenSelectedRowMenu();
        return 0;
    default:
        return 0;
    }
    if (index != m_selection) {
        SetSelection(index);
        EnsureVisible(index);
    }
    return 0;
}

LRESULT ListControl::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    const bool hit = SelectAt(window, x, y);
    if (hit)
        ShowTapAndHold(window, x, y);
    KineticScrollView::OnLButtonDown(window, doubleClick, x, y, keys);
    if (hit && m_selection < Count()) {
        // Held, so a row whose handler rebuilds the list outlives its own call.
        SharedHandle<ListItem> row = m_rows[static_cast<size_t>(m_selection)];
        row->OnStylusDown(GetItemRect(m_selection), doubleClick != 0, x, y, keys);
    }
    return 0;
}

LRESULT ListControl::OnLButtonUp(HWND window, int x, int y, UINT keys)
{
    KineticScrollView::OnLButtonUp(window, x, y, keys);
    const int index = HitTest(x, y);
    if (index >= 0 && index == m_selection && index < Count()) {
        SharedHandle<ListItem> row = m_rows[static_cast<size_t>(index)];
        row->OnClick(GetItemRect(index), x, y, keys);
    }
    return 0;
}

LRESULT ListControl::OnMouseMove(HWND window, int x, int y, UINT keys)
{
    const int index = HitTest(x, y);
    if (index >= 0 && index < Count())
        m_rows[static_cast<size_t>(index)]->UpdateCursor(GetItemRect(index), x, y);
    return KineticScrollView::OnMouseMove(window, x, y, keys);
}

LRESULT ListControl::OnContextMenu(HWND window, HWND, int x, int y)
{
    POINT client { x, y };
    ScreenToClient(window, &client);
    if (!SelectAt(window, client.x, client.y) || m_selection >= Count())
        return 0;
    SharedHandle<ListItem> row = m_rows[static_cast<size_t>(m_selection)];
    row->ContextMenu(POINT { x, y });
    DropSamples();
    EndDrag();
    ReleaseCapture();
    return 0;
}

LRESULT ListControl::OnSetFocus(HWND window, HWND losing)
{
    m_hasFocus = true;
    KineticScrollView::OnSetFocus(window, losing);
    Invalidate(false);
    return 0;
}

LRESULT ListControl::OnKillFocus(HWND window, HWND gaining)
{
    m_hasFocus = false;
    KineticScrollView::OnKillFocus(window, gaining);
    Invalidate(false);
    return 0;
}
