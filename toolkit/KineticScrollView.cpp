#include "toolkit/KineticScrollView.h"

#include "toolkit/ControlWindowClass.h"

#include <api/Settings.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr DWORD kViewStyle = WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP;
constexpr float kDeceleration = 0.97f;
// A flick ends once it moves less than this many pixels per period.
constexpr float kStopSpeedPerMs = 0.004f;
// The newest stylus move must be this recent at the lift for a flick to start.
constexpr DWORD kFreshSampleMs = 50;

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

void KineticScrollView::DropStaleSamples(DWORD now)
{
    // Ages, not tick values, are compared, so the count's wrap does not matter.
    const DWORD window = static_cast<DWORD>(m_sampleWindow);
    while (!m_samples.empty() && now - m_samples.back().tick > window)
        m_samples.pop_back();
}

void KineticScrollView::StopFlick()
{
    KillTimer(hwnd(), kFlickTimer);
    m_flicking = false;
    m_samples.clear();
    m_velocity = 0;
    m_lastSampleTick = 0;
    m_remainder = 0;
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
    const DWORD now = GetTickCount();
    const int delta = y - m_lastY;
    DropStaleSamples(now);
    m_samples.push_front(Sample { static_cast<float>(delta), now });
    m_lastY = y;
    if (delta != 0) {
        const SCROLLINFO info = VerticalScroll(SIF_RANGE | SIF_PAGE | SIF_POS);
        const int position = info.nPos - delta;
        // Against either end a flick would only bounce off it.
        if (position >= HighestPosition(info) || position <= info.nMin)
            m_samples.clear();
        ScrollTo(position);
    }
    return 0;
}

void KineticScrollView::EndDrag()
{
    m_dragging = false;
    if (QV_GetSettingLong(kSettingKineticScrolling, 0) == 0)
        return;
    const DWORD now = GetTickCount();
    DropStaleSamples(now);
    if (!m_samples.empty() && now - kFreshSampleMs < m_samples.front().tick) {
        m_lastSampleTick = m_samples.front().tick;
        float sum = 0;
        for (const Sample& sample : m_samples)
            sum += sample.dy;
        m_velocity = sum * (static_cast<float>(m_timerPeriod) / m_sampleWindow);
        const float threshold = 5.0f * static_cast<float>(m_timerPeriod) / m_sampleWindow;
        if (m_velocity > threshold || m_velocity < -threshold) {
            if (!m_flicking) {
                m_flicking = true;
                SetTimer(hwnd(), kFlickTimer, static_cast<UINT>(m_timerPeriod), nullptr);
            }
            m_lastMoveTick = m_lastSampleTick;
        }
    }
    m_samples.clear();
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
    const DWORD now = GetTickCount();
    const float periods = static_cast<float>(now - m_lastMoveTick) / static_cast<float>(m_timerPeriod);
    m_velocity = static_cast<float>(m_velocity * std::pow(static_cast<double>(kDeceleration), periods));
    m_lastMoveTick = now;
    // The fraction left over is carried whole into the next step, so the content covers the
    // distance the speed says and moves evenly.
    const float distance = m_velocity + m_remainder;
    const int step = static_cast<int>(distance);
    m_remainder = distance - static_cast<float>(step);
    if (step != 0) {
        const SCROLLINFO info = VerticalScroll(SIF_RANGE | SIF_PAGE | SIF_POS);
        int position = info.nPos - step;
        const int highest = HighestPosition(info);
        if (position >= highest || position <= info.nMin) {
            position = position >= highest ? highest : info.nMin;
            m_velocity = 0;
            m_remainder = 0;
        }
        ScrollTo(position);
    }
    const float stopSpeed = kStopSpeedPerMs * static_cast<float>(m_timerPeriod);
    if (m_velocity > -stopSpeed && m_velocity < stopSpeed) {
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
