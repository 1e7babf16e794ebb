// A set of pixels as a list of non-overlapping rectangles. Used for clipping, update regions
// and the visible parts of windows.
#pragma once

#include <win/types.h>

#include <vector>

namespace platform::gdi {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& rect);

    bool is_empty() const { return m_rects.empty(); }
    const std::vector<RECT>& rects() const { return m_rects; }
    RECT bounds() const;
    bool contains(int x, int y) const;
    bool intersects(const RECT& rect) const;

    void clear() { m_rects.clear(); }
    void unite(const RECT& rect);
    void unite(const Region& other);
    void subtract(const RECT& rect);
    void subtract(const Region& other);
    void intersect(const RECT& rect);
    void intersect(const Region& other);
    void offset(int dx, int dy);

    bool operator==(const Region& other) const;

private:
    void normalize();

    std::vector<RECT> m_rects;
};

}
