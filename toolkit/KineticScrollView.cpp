#include "toolkit/KineticScrollView.h"

#include "toolkit/ControlWindowClass.h"

#include <api/Settings.h>

#include <algorithm>

namespace {

constexpr DWORD kViewStyle = WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP;

int HighestPosition(const SCROLLINFO& info)
{
    return info.nMax - static_cast<int>(info.nPage) + 1;
}

}

int32_t KineticLineStep()
{
    // Read once: the line step is fixed for the life of the module, as on the phone.
    static const int32_t step = GetSystemMetrics(SM_CYICON);
    return step;
}

KineticScrollView::KineticScrollView(HWND parent)
    : Window(GetControlWindowClass().Name(), u"", kViewStyle, 0, 0, 0, 0, parent, nullptr)
{
    Invalidate(false);
    Show();
}

KineticScrollView::~KineticScrollView()
{
    if (m_flicking)
        KillTimer(hwnd(), kFlickTimer);
}

SCROLLINFO KineticScrollView::VerticalScroll(UINT mask) const
{
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    GetScrollInfo(hwnd(), SB_VERT, &info);
    return info;
}

void KineticScrollView::StopFlick()
{
    KillTimer(hwnd(), kFlickTimer);
    m_flicking = false;
    m_motion.Reset();
}

void KineticScrollView::ScrollTo(int position)
{
    SetScrollPos(hwnd(), SB_VERT, position, TRUE);
    SendMessageW(hwnd(), WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, position), 0);
}

LRESULT KineticScrollView::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    SetCapture(window);
    if (doubleClick) {
        m_dragging = false;
    } else {
        m_dragging = true;
        m_lastY = y;
    }
    if (m_flicking)
        StopFlick();
    return Window::OnLButtonDown(window, doubleClick, x, y, keys);
}

LRESULT KineticScrollView::OnMouseMove(HWND window, int x, int y, UINT keys)
{
    if (!m_dragging)
        return Window::OnMouseMove(window, x, y, keys);
    const int delta = y - m_lastY;
    m_motion.AddMove(0, static_cast<float>(delta), GetTickCount());
    m_lastY = y;
    if (delta != 0) {
        const SCROLLINFO info = VerticalScroll(SIF_RANGE | SIF_PAGE | SIF_POS);
        const int position = info.nPos - delta;
        // Against either end a flick would only bounce off it.
        if (position >= HighestPosition(info) || position <= info.nMin)
            m_motion.DropMoves();
        ScrollTo(position);
    }
    return 0;
}

void KineticScrollView::EndDrag()
{
    m_dragging = false;
    if (QV_GetSettingLong(kSettingKineticScrolling, 0) == 0)
        return;
    if (m_motion.Start(GetTickCount()) && !m_flicking) {
        m_flicking = true;
        SetTimer(hwnd(), kFlickTimer, kFlickPeriod, nullptr);
    }
}

LRESULT KineticScrollView::OnLButtonUp(HWND window, int x, int y, UINT keys)
{
    EndDrag();
    ReleaseCapture();
    return Window::OnLButtonUp(window, x, y, keys);
}

LRESULT KineticScrollView::OnKillFocus(HWND window, HWND gaining)
{
    EndDrag();
    ReleaseCapture();
    return Window::OnKillFocus(window, gaining);
}

LRESULT KineticScrollView::OnTimer(HWND window, UINT_PTR id)
{
    if (id != kFlickTimer || m_dragging)
        return 0;
    const int step = m_motion.Step(GetTickCount()).y;
    if (step != 0) {
        const SCROLLINFO info = VerticalScroll(SIF_RANGE | SIF_PAGE | SIF_POS);
        int position = info.nPos - step;
        const int highest = HighestPosition(info);
        if (position >= highest || position <= info.nMin) {
            position = position >= highest ? highest : info.nMin;
            m_motion.Halt();
        }
        ScrollTo(position);
    }
    if (m_motion.IsSpent()) {
        m_flicking = false;
        KillTimer(window, kFlickTimer);
    }
    return 0;
}

LRESULT KineticScrollView::OnVScroll(HWND window, HWND, int code, int)
{
    const SCROLLINFO info = VerticalScroll(SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS);
    int wanted = info.nPos;
    switch (code) {
    case SB_LINEUP: wanted = info.nPos - KineticLineStep(); break;
    case SB_LINEDOWN: wanted = info.nPos + KineticLineStep(); break;
    case SB_PAGEUP: wanted = info.nPos - static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: wanted = info.nPos + static_cast<int>(info.nPage); break;
    case SB_THUMBPOSITION: wanted = info.nPos; break;
    case SB_THUMBTRACK: wanted = info.nTrackPos; break;
    default: return 0;
    }
    wanted = std::min(std::max(wanted, info.nMin), std::max(info.nMin, HighestPosition(info)));
    if (wanted != info.nPos)
        SetScrollPos(window, SB_VERT, wanted, TRUE);
    Invalidate(false);
    return 0;
}

LRESULT KineticScrollView::OnSetFocus(HWND window, HWND)
{
    ScrollParentToChild(window);
    Invalidate(false);
    return 0;
}
