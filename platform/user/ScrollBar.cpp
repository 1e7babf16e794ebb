#include "user/ScrollBar.h"

#include <algorithm>

namespace platform::user {

namespace {

constexpr uint32_t kTrackColour = 0x00E0E0E0;
constexpr uint32_t kArrowColour = 0x00C0C0C0;
constexpr uint32_t kThumbColour = 0x00808080;
constexpr uint32_t kMarkColour = 0x00000000;

void fill(const gdi::Surface& surface, const RECT& rect, uint32_t colour, const gdi::Region& clip)
{
    gdi::Region area(rect);
    area.intersect(clip);
    area.intersect(RECT { 0, 0, surface.width, surface.height });
    for (const RECT& r : area.rects())
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(surface.row(y) + r.left, surface.row(y) + r.right, colour);
}

}

int ScrollBar::max_position() const
{
    int top = m_page > 0 ? m_max - static_cast<int>(m_page) + 1 : m_max;
    return std::max(m_min, top);
}

void ScrollBar::set_info(const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        m_min = info.nMin;
        m_max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) {
        long long range = static_cast<long long>(m_max) - m_min + 1;
        m_page = static_cast<UINT>(std::min<long long>(info.nPage, range));
    }
    if (info.fMask & SIF_POS)
        m_pos = info.nPos;
    m_pos = std::clamp(m_pos, m_min, max_position());
    if (m_tracking == Part::None)
        m_track_pos = m_pos;
}

void ScrollBar::get_info(SCROLLINFO& info) const
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = m_min;
        info.nMax = m_max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = m_page;
    if (info.fMask & SIF_POS)
        info.nPos = m_pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = m_tracking == Part::Thumb ? m_track_pos : m_pos;
}

int ScrollBar::set_position(int pos)
{
    int previous = m_pos;
    m_pos = std::clamp(pos, m_min, max_position());
    if (m_tracking == Part::None)
        m_track_pos = m_pos;
    return previous;
}

bool ScrollBar::needed() const
{
    if (m_max <= m_min)
        return false;
    return m_page == 0 || static_cast<long long>(m_page) < static_cast<long long>(m_max) - m_min + 1;
}

ScrollBar::Layout ScrollBar::layout(int length, int width) const
{
    Layout l;
    l.arrow = std::min(width, length / 2);
    l.track_start = l.arrow;
    l.track_length = std::max(0, length - 2 * l.arrow);
    long long range = static_cast<long long>(m_max) - m_min + 1;
    int thumb = l.track_length;
    if (range > 0 && m_page > 0)
        thumb = static_cast<int>(l.track_length * static_cast<long long>(m_page) / range);
    else if (range > 0)
        thumb = width;
    int min_thumb = std::min(l.track_length, std::max(6, width / 2));
    l.thumb_length = std::clamp(thumb, min_thumb, l.track_length);
    int travel = l.track_length - l.thumb_length;
    int span = max_position() - m_min;
    int shown = m_tracking == Part::Thumb ? m_track_pos : m_pos;
    l.thumb_start = l.track_start + (span > 0 ? static_cast<int>(static_cast<long long>(travel) * (shown - m_min) / span) : 0);
    return l;
}

int ScrollBar::position_for_thumb(int thumb_start, const Layout& l) const
{
    int travel = l.track_length - l.thumb_length;
    int span = max_position() - m_min;
    if (travel <= 0 || span <= 0)
        return m_min;
    int offset = std::clamp(thumb_start - l.track_start, 0, travel);
    return m_min + static_cast<int>((static_cast<long long>(offset) * span + travel / 2) / travel);
}

ScrollBar::Part ScrollBar::hit(int along, int length, int width) const
{
    if (along < 0 || along >= length)
        return Part::None;
    Layout l = layout(length, width);
    if (along < l.arrow)
        return Part::LineUp;
    if (along >= length - l.arrow)
        return Part::LineDown;
    if (along < l.thumb_start)
        return Part::PageUp;
    if (along >= l.thumb_start + l.thumb_length)
        return Part::PageDown;
    return Part::Thumb;
}

std::vector<ScrollBar::Code> ScrollBar::press(int along, int length, int width)
{
    m_tracking = hit(along, length, width);
    switch (m_tracking) {
    case Part::LineUp:
        return { { SB_LINEUP, 0 } };
    case Part::LineDown:
        return { { SB_LINEDOWN, 0 } };
    case Part::PageUp:
        return { { SB_PAGEUP, 0 } };
    case Part::PageDown:
        return { { SB_PAGEDOWN, 0 } };
    case Part::Thumb:
        m_grab_offset = along - layout(length, width).thumb_start;
        m_track_pos = m_pos;
        return {};
    case Part::None:
        break;
    }
    return {};
}

std::vector<ScrollBar::Code> ScrollBar::drag(int along, int length, int width)
{
    if (m_tracking != Part::Thumb)
        return {};
    Layout l = layout(length, width);
    int pos = position_for_thumb(along - m_grab_offset, l);
    if (pos == m_track_pos)
        return {};
    m_track_pos = pos;
    return { { SB_THUMBTRACK, pos } };
}

std::vector<ScrollBar::Code> ScrollBar::release(int along, int length, int width)
{
    std::vector<Code> codes;
    if (m_tracking == Part::Thumb) {
        codes = drag(along, length, width);
        codes.push_back({ SB_THUMBPOSITION, m_track_pos });
    }
    bool was_tracking = m_tracking != Part::None;
    m_tracking = Part::None;
    m_track_pos = m_pos;
    if (was_tracking)
        codes.push_back({ SB_ENDSCROLL, 0 });
    return codes;
}

void ScrollBar::draw(const gdi::Surface& surface, const RECT& bar, const gdi::Region& clip) const
{
    int length = m_vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int width = m_vertical ? bar.right - bar.left : bar.bottom - bar.top;
    Layout l = layout(length, width);
    auto segment = [&](int start, int extent) {
        return m_vertical ? RECT { bar.left, bar.top + start, bar.right, bar.top + start + extent }
                          : RECT { bar.left + start, bar.top, bar.left + start + extent, bar.bottom };
    };
    fill(surface, bar, kTrackColour, clip);
    fill(surface, segment(0, l.arrow), kArrowColour, clip);
    fill(surface, segment(length - l.arrow, l.arrow), kArrowColour, clip);
    if (needed())
        fill(surface, segment(l.thumb_start, l.thumb_length), kThumbColour, clip);
    // Each arrow box shows a triangle pointing the way it scrolls, sized to the box: rows one
    // pixel deep, each a pixel wider on both sides than the one before, from the tip.
    auto arrow = [&](int start, bool towards_start) {
        const RECT box = segment(start, l.arrow);
        const int across = std::min(box.right - box.left, box.bottom - box.top);
        const int depth = std::max(2, across / 4);
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        const int centre_along = m_vertical ? cy : cx;
        const int tip = towards_start ? centre_along - depth / 2 : centre_along + (depth - 1) / 2;
        for (int i = 0; i < depth; ++i) {
            const int along = towards_start ? tip + i : tip - i;
            const RECT row = m_vertical ? RECT { cx - i, along, cx + i + 1, along + 1 }
                                        : RECT { along, cy - i, along + 1, cy + i + 1 };
            fill(surface, row, kMarkColour, clip);
        }
    };
    if (l.arrow >= 5) {
        arrow(0, true);
        arrow(length - l.arrow, false);
    }
}

}
