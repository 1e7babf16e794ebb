#include "toolkit/ScrollingLabel.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/ControlWindowClass.h"
#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollPeriodMs = 100;

}

ScrollingLabel::ScrollingLabel(HWND parent, const WCHAR* text, bool ruleLine)
    : Window(GetControlWindowClass().Name(), u"", kLabelStyle, 0, 0, 0, 0, parent, nullptr)
    , m_text(text ? text : u"")
    , m_step(static_cast<float>(GetLogPixelsY()) / 96.0f)
    , m_ruleLine(ruleLine)
{
}

ScrollingLabel::~ScrollingLabel()
{
    if (m_scrolling)
        KillTimer(hwnd(), kScrollTimer);
}

void ScrollingLabel::SetText(const WCHAR* text)
{
    m_text = text ? text : u"";
    Invalidate(false);
}

LRESULT ScrollingLabel::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT ScrollingLabel::OnPaint(HWND window)
{
    const DWORD now = GetTickCount();
    if (m_scrolling) {
        m_offset += static_cast<float>(now - m_lastTick) * 0.01f * m_step;
        m_lastTick = now;
    }
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(window);
    RECT client = paint.Client();
    theme.FillBackground(paint.Handle(), client);
    const bool tooWide
        = theme.DrawScrollingLabel(paint.Handle(), client, m_text.c_str(), static_cast<int>(m_offset), m_ruleLine);
    if (tooWide && !m_scrolling) {
        SetTimer(window, kScrollTimer, kScrollPeriodMs, nullptr);
        m_scrolling = true;
        m_lastTick = now;
    } else if (!tooWide && m_scrolling) {
        KillTimer(window, kScrollTimer);
        m_offset = 0;
        m_scrolling = false;
    }
    return 0;
}

LRESULT ScrollingLabel::OnTimer(HWND, UINT_PTR id)
{
    if (id == kScrollTimer)
        Invalidate(false);
    return 0;
}

void ScrollingLabel::ForwardToParent(UINT message, int x, int y, UINT keys) const
{
    HWND parent = GetParent(hwnd());
    RECT own {};
    RECT outer {};
    GetWindowRect(hwnd(), &own);
    GetWindowRect(parent, &outer);
    PostMessageW(parent, message, keys, MAKELONG(x + own.left - outer.left, y + own.top - outer.top));
}

LRESULT ScrollingLabel::OnLButtonDown(HWND, BOOL doubleClick, int x, int y, UINT keys)
{
    ForwardToParent(doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, x, y, keys);
    return 0;
}

LRESULT ScrollingLabel::OnLButtonUp(HWND, int x, int y, UINT keys)
{
    ForwardToParent(WM_LBUTTONUP, x, y, keys);
    return 0;
}
