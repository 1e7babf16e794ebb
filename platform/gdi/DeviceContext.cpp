#include "gdi/DeviceContext.h"

#include "gdi/StockObjects.h"

#include <algorithm>

namespace platform::gdi {

HandleTable<DeviceContext>& DeviceContexts()
{
    static auto* table = new HandleTable<DeviceContext>;
    return *table;
}

std::shared_ptr<DeviceContext> FindDC(HDC dc)
{
    return DeviceContexts().find(dc);
}

namespace {

void initialise(DeviceContext::State& s)
{
    s.pen = StockPen(BLACK_PEN);
    s.brush = StockBrush(WHITE_BRUSH);
    s.font = StockFont();
}

}

std::shared_ptr<DeviceContext> DeviceContext::on_surface(Surface& surface, POINT origin, const Region& visible)
{
    auto dc = std::make_shared<DeviceContext>();
    dc->m_surface = &surface;
    dc->m_surface_pixels = PixelBuffer::of(surface);
    dc->m_origin = origin;
    dc->m_visible = visible;
    initialise(dc->m_state);
    return dc;
}

std::shared_ptr<DeviceContext> DeviceContext::in_memory()
{
    auto dc = std::make_shared<DeviceContext>();
    initialise(dc->m_state);
    dc->m_state.bitmap = StockBitmap();
    return dc;
}

PixelBuffer& DeviceContext::target()
{
    if (m_surface) {
        m_surface_pixels = PixelBuffer::of(*m_surface);
        return m_surface_pixels;
    }
    return m_state.bitmap->pixels();
}

int DeviceContext::save()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool DeviceContext::restore(int level)
{
    int count = static_cast<int>(m_saved.size());
    if (level < 0)
        level = count + 1 + level;
    if (level < 1 || level > count)
        return false;
    m_state = m_saved[static_cast<size_t>(level - 1)];
    m_saved.resize(static_cast<size_t>(level - 1));
    invalidate_clip();
    return true;
}

void DeviceContext::select_bitmap(std::shared_ptr<Bitmap> bitmap)
{
    m_state.bitmap = std::move(bitmap);
    invalidate_clip();
}

void DeviceContext::set_clip(std::optional<Region> clip)
{
    m_state.clip = std::move(clip);
    invalidate_clip();
}

POINT DeviceContext::to_target(int x, int y) const
{
    return POINT { x - m_state.window_origin.x + m_state.viewport_origin.x + m_origin.x,
                   y - m_state.window_origin.y + m_state.viewport_origin.y + m_origin.y };
}

RECT DeviceContext::to_target(const RECT& r) const
{
    POINT a = to_target(r.left, r.top);
    POINT b = to_target(r.right, r.bottom);
    return RECT { a.x, a.y, b.x, b.y };
}

const Region& DeviceContext::clip_region()
{
    PixelBuffer& t = target();
    // The screen's framebuffer may be reallocated with a new size under a surface DC.
    if (m_clip_valid && t.width() == m_clip_width && t.height() == m_clip_height)
        return m_clip;
    Region clip(RECT { 0, 0, t.width(), t.height() });
    if (m_surface)
        clip.intersect(m_visible);
    if (m_state.clip) {
        Region user = *m_state.clip;
        user.offset(m_origin.x, m_origin.y);
        clip.intersect(user);
    }
    m_clip = std::move(clip);
    m_clip_valid = true;
    m_clip_width = t.width();
    m_clip_height = t.height();
    return m_clip;
}

void DeviceContext::fill_span(int y, int x0, int x1, uint32_t rgb)
{
    PixelBuffer& t = target();
    for_each_clipped(y, x0, x1, [&](int yy, int a, int b) { t.fill_span(yy, a, b, rgb); });
}

void DeviceContext::fill_rect(const RECT& r, uint32_t rgb)
{
    PixelBuffer& t = target();
    for (const RECT& c : clip_region().rects()) {
        int top = std::max(r.top, c.top), bottom = std::min(r.bottom, c.bottom);
        int left = std::max(r.left, c.left), right = std::min(r.right, c.right);
        for (int y = top; y < bottom; ++y)
            t.fill_span(y, left, right, rgb);
    }
}

void DeviceContext::plot(int x, int y, uint32_t rgb)
{
    if (clip_region().contains(x, y))
        target().put(x, y, rgb);
}

}
