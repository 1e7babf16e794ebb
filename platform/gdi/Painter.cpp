#include "gdi/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::gdi {

namespace {

// Pixels whose centres lie inside the ellipse inscribed in `box` on row y.
std::optional<std::pair<int, int>> ellipse_span(const RECT& box, int y)
{
    double a = (box.right - box.left) / 2.0;
    double b = (box.bottom - box.top) / 2.0;
    if (a <= 0 || b <= 0)
        return std::nullopt;
    double cx = (box.left + box.right) / 2.0;
    double cy = (box.top + box.bottom) / 2.0;
    double dy = (y + 0.5 - cy) / b;
    if (dy < -1 || dy > 1)
        return std::nullopt;
    double hw = a * std::sqrt(1 - dy * dy);
    int x0 = static_cast<int>(std::ceil(cx - hw - 0.5 - 1e-9));
    int x1 = static_cast<int>(std::floor(cx + hw - 0.5 + 1e-9)) + 1;
    if (x1 <= x0)
        return std::nullopt;
    return std::make_pair(x0, x1);
}

constexpr int dash_on = 6, dash_off = 2, dot_on = 1, dot_off = 1;

}

void Painter::fill_rect(const RECT& rect, const Brush& brush)
{
    if (brush.null)
        return;
    RECT r = m_dc.to_target(rect);
    m_dc.fill_rect(r, pixel_from_colorref(brush.colour));
}

void Painter::stamp(int x, int y, const Pen& pen)
{
    uint32_t rgb = pixel_from_colorref(pen.colour);
    if (pen.width <= 1) {
        m_dc.plot(x, y, rgb);
        return;
    }
    int lo = -(pen.width - 1) / 2;
    for (int dy = lo; dy < lo + pen.width; ++dy)
        m_dc.fill_span(y + dy, x + lo, x + lo + pen.width, rgb);
}

void Painter::line(POINT a, POINT b, const Pen& pen, int& dash_phase)
{
    if (pen.is_null())
        return;
    // A thin unbroken line along a row or a column sets the same pixels as the steps below, as
    // one clipped fill rather than one clip test per pixel.
    const bool unbroken = pen.style != PS_DASH && pen.style != PS_DOT;
    if (unbroken && pen.width <= 1 && (a.x == b.x) != (a.y == b.y)) {
        const RECT covered = a.y == b.y
            ? RECT { std::min(a.x, b.x + 1), a.y, std::max(a.x + 1, b.x), a.y + 1 }
            : RECT { a.x, std::min(a.y, b.y + 1), a.x + 1, std::max(a.y + 1, b.y) };
        m_dc.fill_rect(covered, pixel_from_colorref(pen.colour));
        dash_phase += std::abs(b.x - a.x) + std::abs(b.y - a.y);
        return;
    }
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
        bool on = true;
        if (pen.style == PS_DASH)
            on = dash_phase % (dash_on + dash_off) < dash_on;
        else if (pen.style == PS_DOT)
            on = dash_phase % (dot_on + dot_off) < dot_on;
        ++dash_phase;
        if (on)
            stamp(x, y, pen);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Painter::line_to(int x, int y)
{
    auto& s = m_dc.state();
    POINT a = m_dc.to_target(s.position.x, s.position.y);
    POINT b = m_dc.to_target(x, y);
    int phase = 0;
    line(a, b, *s.pen, phase);
    s.position = POINT { x, y };
}

void Painter::outline_path(const POINT* points, int count, bool closed)
{
    const Pen& pen = *m_dc.state().pen;
    int phase = 0;
    for (int i = 0; i + 1 < count; ++i)
        line(points[i], points[i + 1], pen, phase);
    if (closed && count > 1)
        line(points[count - 1], points[0], pen, phase);
    else if (closed && count == 1)
        stamp(points[0].x, points[0].y, pen);
}

void Painter::polyline(const POINT* points, int count)
{
    std::vector<POINT> target(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        target[static_cast<size_t>(i)] = m_dc.to_target(points[i].x, points[i].y);
    outline_path(target.data(), count, false);
}

void Painter::polygon(const POINT* points, int count)
{
    std::vector<POINT> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pts[static_cast<size_t>(i)] = m_dc.to_target(points[i].x, points[i].y);
    const auto& s = m_dc.state();
    if (!s.brush->null && count >= 3) {
        uint32_t rgb = pixel_from_colorref(s.brush->colour);
        int top = pts[0].y, bottom = pts[0].y;
        for (const POINT& p : pts) {
            top = std::min(top, static_cast<int>(p.y));
            bottom = std::max(bottom, static_cast<int>(p.y));
        }
        std::vector<std::pair<double, int>> crossings;
        for (int y = top; y < bottom; ++y) {
            double yc = y + 0.5;
            crossings.clear();
            for (int i = 0; i < count; ++i) {
                POINT p = pts[static_cast<size_t>(i)];
                POINT q = pts[static_cast<size_t>((i + 1) % count)];
                if (p.y == q.y)
                    continue;
                int dir = q.y > p.y ? 1 : -1;
                if (dir < 0)
                    std::swap(p, q);
                if (yc < p.y || yc >= q.y)
                    continue;
                double x = p.x + (yc - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y);
                crossings.emplace_back(x, dir);
            }
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                bool inside = s.poly_fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
                if (!inside)
                    continue;
                int x0 = static_cast<int>(std::ceil(crossings[i].first - 0.5));
                int x1 = static_cast<int>(std::ceil(crossings[i + 1].first - 0.5));
                m_dc.fill_span(y, x0, x1, rgb);
            }
        }
    }
    outline_path(pts.data(), count, true);
}

Painter::Span Painter::shape_span(Shape shape, const RECT& box, int cw, int ch, int y)
{
    if (y < box.top || y >= box.bottom || box.right <= box.left)
        return std::nullopt;
    if (shape == Shape::Ellipse)
        return ellipse_span(box, y);
    cw = std::min<int>(cw, box.right - box.left);
    ch = std::min<int>(ch, box.bottom - box.top);
    if (cw <= 0 || ch <= 0)
        return std::make_pair(static_cast<int>(box.left), static_cast<int>(box.right));
    RECT corner;
    if (y + 0.5 < box.top + ch / 2.0)
        corner = RECT { box.left, box.top, box.left + cw, box.top + ch };
    else if (y + 0.5 > box.bottom - ch / 2.0)
        corner = RECT { box.left, box.bottom - ch, box.left + cw, box.bottom };
    else
        return std::make_pair(static_cast<int>(box.left), static_cast<int>(box.right));
    auto e = ellipse_span(corner, y);
    if (!e)
        return std::nullopt;
    int inset_left = e->first - corner.left;
    int inset_right = corner.right - e->second;
    return std::make_pair(static_cast<int>(box.left) + inset_left, static_cast<int>(box.right) - inset_right);
}

void Painter::figure(const RECT& r, Shape shape, int cw, int ch)
{
    const auto& s = m_dc.state();
    const Pen& pen = *s.pen;
    RECT left_top_normal { std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                           std::max(r.top, r.bottom) };
    if (pen.is_null()) {
        // Without a pen the figure is one pixel smaller in each direction.
        RECT inside { left_top_normal.left, left_top_normal.top, left_top_normal.right - 1,
                      left_top_normal.bottom - 1 };
        if (!s.brush->null) {
            uint32_t rgb = pixel_from_colorref(s.brush->colour);
            for (int y = inside.top; y < inside.bottom; ++y)
                if (auto span = shape_span(shape, inside, cw, ch, y))
                    m_dc.fill_span(y, span->first, span->second, rgb);
        }
        return;
    }
    int w = pen.width;
    RECT outer { left_top_normal.left - (w - 1) / 2, left_top_normal.top - (w - 1) / 2,
                 left_top_normal.right + w / 2, left_top_normal.bottom + w / 2 };
    RECT inner { outer.left + w, outer.top + w, outer.right - w, outer.bottom - w };
    int icw = cw - 2 * w, ich = ch - 2 * w;
    uint32_t pen_rgb = pixel_from_colorref(pen.colour);
    bool fill = !s.brush->null;
    uint32_t brush_rgb = fill ? pixel_from_colorref(s.brush->colour) : 0;
    for (int y = outer.top; y < outer.bottom; ++y) {
        auto out = shape_span(shape, outer, cw, ch, y);
        if (!out)
            continue;
        auto in = (inner.right > inner.left && inner.bottom > inner.top) ? shape_span(shape, inner, icw, ich, y)
                                                                         : std::nullopt;
        if (!in) {
            m_dc.fill_span(y, out->first, out->second, pen_rgb);
            continue;
        }
        m_dc.fill_span(y, out->first, in->first, pen_rgb);
        m_dc.fill_span(y, in->second, out->second, pen_rgb);
        if (fill)
            m_dc.fill_span(y, in->first, in->second, brush_rgb);
    }
}

void Painter::rectangle(const RECT& rect)
{
    RECT r = m_dc.to_target(rect);
    const Pen& pen = *m_dc.state().pen;
    if (pen.style == PS_DASH || pen.style == PS_DOT) {
        auto saved_pen = m_dc.state().pen;
        m_dc.state().pen = std::make_shared<Pen>(PS_NULL, 1, 0);
        figure(RECT { r.left + 1, r.top + 1, r.right, r.bottom }, Shape::RoundRect, 0, 0);
        m_dc.state().pen = saved_pen;
        POINT corners[4] = { { r.left, r.top }, { r.right - 1, r.top }, { r.right - 1, r.bottom - 1 },
                             { r.left, r.bottom - 1 } };
        outline_path(corners, 4, true);
        return;
    }
    figure(r, Shape::RoundRect, 0, 0);
}

void Painter::round_rect(const RECT& rect, int corner_width, int corner_height)
{
    figure(m_dc.to_target(rect), Shape::RoundRect, std::abs(corner_width), std::abs(corner_height));
}

void Painter::ellipse(const RECT& rect)
{
    figure(m_dc.to_target(rect), Shape::Ellipse, 0, 0);
}

void Painter::focus_rect(const RECT& rect)
{
    RECT r = m_dc.to_target(rect);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Every other pixel inverted, whatever the colours: the mark shows on any background, and a
    // second call with the same rectangle takes it away.
    PixelBuffer& target = m_dc.target();
    const Region& clip = m_dc.clip_region();
    auto dot = [&](int x, int y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0 && clip.contains(x, y))
            target.put(x, y, target.get(x, y) ^ 0xFFFFFFu);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

}
