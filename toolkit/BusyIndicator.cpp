#include "toolkit/BusyIndicator.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/ControlWindowClass.h"
#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <common/GdiObject.h>
#include <common/SelectedObject.h>

namespace {

constexpr DWORD kIndicatorStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFramePeriodMs = 100;
constexpr int kCell = 32;
constexpr int kDots = 4;
constexpr int kCoreRadius = 5;
// Each dot pulses for 12 frames; the dots start 6 frames apart; the cycle is 60 frames.
constexpr int kPulseFrames = 12;
constexpr int kDotDelayFrames = 6;
constexpr int kCycleFrames = 60;

int Blend(int start, int end, int phase)
{
    return (start * (kPulseFrames - phase) + end * phase) / kPulseFrames;
}

COLORREF BlendColour(COLORREF start, COLORREF end, int phase)
{
    return RGB(Blend(GetRValue(start), GetRValue(end), phase), Blend(GetGValue(start), GetGValue(end), phase),
               Blend(GetBValue(start), GetBValue(end), phase));
}

void Circle(HDC dc, const RECT& rect, COLORREF outline, COLORREF fill)
{
    GdiObject pen;
    pen.CreatePen(outline, 1);
    GdiObject brush(CreateSolidBrush(fill));
    SelectedObject selectedPen(dc, pen.Get());
    SelectedObject selectedBrush(dc, brush.Get());
    Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
}

// 0 shows the core dot alone, 11 the largest halo.
int DotPhase(uint32_t elapsedMs, int index)
{
    int phase = static_cast<int>((elapsedMs / kFramePeriodMs) % kCycleFrames) - kDotDelayFrames * index;
    if (phase < 0)
        phase += kCycleFrames;
    return phase >= kPulseFrames ? 0 : phase;
}

void DrawDot(HDC dc, const Theme& theme, const RECT& cell, int phase)
{
    const int radius = (cell.right - cell.left) / 2;
    const int halo = radius * phase / kPulseFrames;
    if (halo >= 1) {
        RECT ring { cell.left + radius - halo, cell.top + radius - halo, cell.right - radius + halo,
                    cell.bottom - radius + halo };
        COLORREF colour = BlendColour(theme.BusyDotStart, theme.BusyDotEnd, phase);
        Circle(dc, ring, colour, colour);
    }
    const int centreX = cell.left + radius;
    const int centreY = cell.top + radius;
    Circle(dc, { centreX - kCoreRadius, centreY - kCoreRadius, centreX + kCoreRadius, centreY + kCoreRadius },
           theme.BusyDotOutline, theme.BusyDotFill);
}

}

BusyIndicator::BusyIndicator(HWND parent, const WCHAR* text)
    : Window(GetControlWindowClass().Name(), u"", kIndicatorStyle, 0, 0, kCell * kDots, kCell, parent, nullptr)
    , m_startTick(GetTickCount())
    , m_text(text ? text : u"")
{
    SetTimer(hwnd(), kFrameTimer, kFramePeriodMs, nullptr);
}

// The window's destruction ends the timer.
BusyIndicator::~BusyIndicator() = default;

LRESULT BusyIndicator::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT BusyIndicator::OnPaint(HWND window)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(window);
    HDC dc = paint.Handle();
    const RECT& client = paint.Client();
    theme.FillBackground(dc, client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    int rowTop = (height - kCell) / 2;
    if (!m_text.empty()) {
        Font* font = GetNormalFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        RECT text { 0, 0, width, 0 };
        DrawTextW(dc, m_text.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX | DT_CENTER | DT_WORDBREAK);
        const int textHeight = text.bottom - text.top;
        text.left = 0;
        text.right = width;
        text.top = height >= textHeight + kCell ? (height - textHeight - kCell) / 2 : 0;
        text.bottom = text.top + textHeight;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, theme.Text);
        DrawTextW(dc, m_text.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        rowTop = text.bottom;
    }
    const uint32_t elapsed = GetTickCount() - m_startTick;
    RECT cell { (width - kCell * kDots) / 2, rowTop, 0, rowTop + kCell };
    for (int index = 0; index < kDots; ++index) {
        cell.right = cell.left + kCell;
        DrawDot(dc, theme, cell, DotPhase(elapsed, index));
        cell.left += kCell;
    }
    return 0;
}

LRESULT BusyIndicator::OnTimer(HWND window, UINT_PTR id)
{
    if (id == kFrameTimer)
        InvalidateRect(window, nullptr, FALSE);
    return 0;
}
