#include "gdi/Region.h"

#include <algorithm>
#include <set>

namespace platform::gdi {

namespace {

bool is_empty_rect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RECT intersection(const RECT& a, const RECT& b)
{
    return RECT { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom) };
}

// Appends the parts of `r` outside `hole` (at most four rectangles).
void append_difference(std::vector<RECT>& out, const RECT& r, const RECT& hole)
{
    RECT cut = intersection(r, hole);
    if (is_empty_rect(cut)) {
        out.push_back(r);
        return;
    }
    if (r.top < cut.top)
        out.push_back(RECT { r.left, r.top, r.right, cut.top });
    if (cut.bottom < r.bottom)
        out.push_back(RECT { r.left, cut.bottom, r.right, r.bottom });
    if (r.left < cut.left)
        out.push_back(RECT { r.left, cut.top, cut.left, cut.bottom });
    if (cut.right < r.right)
        out.push_back(RECT { cut.right, cut.top, r.right, cut.bottom });
}

}

Region::Region(const RECT& rect)
{
    if (!is_empty_rect(rect))
        m_rects.push_back(rect);
}

RECT Region::bounds() const
{
    if (m_rects.empty())
        return RECT { 0, 0, 0, 0 };
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(int x, int y) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

bool Region::intersects(const RECT& rect) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const RECT& r) { return !is_empty_rect(intersection(r, rect)); });
}

void Region::unite(const RECT& rect)
{
    if (is_empty_rect(rect))
        return;
    // Keep the rectangles disjoint: add only what is not covered yet.
    std::vector<RECT> pieces { rect };
    for (const RECT& existing : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            append_difference(next, p, existing);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
    normalize();
}

void Region::unite(const Region& other)
{
    for (const RECT& r : other.m_rects)
        unite(r);
}

void Region::subtract(const RECT& rect)
{
    if (is_empty_rect(rect) || m_rects.empty())
        return;
    std::vector<RECT> next;
    for (const RECT& r : m_rects)
        append_difference(next, r, rect);
    m_rects.swap(next);
    normalize();
}

void Region::subtract(const Region& other)
{
    for (const RECT& r : other.m_rects)
        subtract(r);
}

void Region::intersect(const RECT& rect)
{
    std::vector<RECT> next;
    for (const RECT& r : m_rects) {
        RECT cut = intersection(r, rect);
        if (!is_empty_rect(cut))
            next.push_back(cut);
    }
    m_rects.swap(next);
}

void Region::intersect(const Region& other)
{
    std::vector<RECT> next;
    for (const RECT& a : m_rects)
        for (const RECT& b : other.m_rects) {
            RECT cut = intersection(a, b);
            if (!is_empty_rect(cut))
                next.push_back(cut);
        }
    m_rects.swap(next);
    normalize();
}

void Region::offset(int dx, int dy)
{
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::operator==(const Region& other) const
{
    // Equal when they cover the same pixels, whatever the split into rectangles.
    Region a = *this;
    a.subtract(other);
    Region b = other;
    b.subtract(*this);
    return a.is_empty() && b.is_empty();
}

void Region::normalize()
{
    // Merge horizontally adjacent rectangles of the same rows, then vertically adjacent ones of the
    // same columns, so repeated invalidation does not fragment the list without bound.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < m_rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < m_rects.size(); ++j) {
                RECT& a = m_rects[i];
                const RECT& b = m_rects[j];
                bool same_rows = a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
                bool same_cols = a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
                if (same_rows || same_cols) {
                    a = RECT { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                               std::max(a.bottom, b.bottom) };
                    m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    std::sort(m_rects.begin(), m_rects.end(),
              [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
}

}
