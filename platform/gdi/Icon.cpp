#include "gdi/Icon.h"

#include "gdi/Bitmap.h"
#include "gdi/PictureCodec.h"
#include "gdi/PixelSpans.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

namespace {

uint32_t read32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr int max_icon_side = 1024;

}

Icon::Icon()
    : GdiObject(ObjectKind::Icon)
{
}

std::shared_ptr<Icon> FindIcon(HICON icon)
{
    return FindObject<Icon>(icon, ObjectKind::Icon);
}

void Icon::set_cursor(POINT hotspot)
{
    m_is_icon = false;
    m_hotspot = hotspot;
}

std::shared_ptr<Icon> Icon::from_pixels(int width, int height, std::vector<uint32_t> argb)
{
    if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->m_width = width;
    icon->m_height = height;
    icon->m_colour = std::move(argb);
    icon->m_alpha = true;
    icon->m_mask.resize(icon->m_colour.size());
    for (size_t i = 0; i < icon->m_colour.size(); ++i)
        icon->m_mask[i] = (icon->m_colour[i] >> 24) == 0;
    return icon;
}

std::shared_ptr<Icon> Icon::from_bitmaps(HBITMAP colour_handle, HBITMAP mask_handle)
{
    auto mask = FindObject<Bitmap>(mask_handle, ObjectKind::Bitmap);
    if (!mask)
        return nullptr;
    auto colour = colour_handle ? FindObject<Bitmap>(colour_handle, ObjectKind::Bitmap) : nullptr;
    if (colour_handle && !colour)
        return nullptr;
    auto icon = std::make_shared<Icon>();
    // Without colour, the mask's upper half is the AND mask and its lower half the XOR image.
    icon->m_width = mask->width();
    icon->m_height = colour ? colour->height() : mask->height() / 2;
    if (colour)
        icon->m_width = colour->width();
    if (icon->m_width <= 0 || icon->m_height <= 0 || mask->width() < icon->m_width || mask->height() < icon->m_height)
        return nullptr;
    size_t n = static_cast<size_t>(icon->m_width) * static_cast<size_t>(icon->m_height);
    icon->m_colour.resize(n);
    icon->m_mask.resize(n);
    PixelBuffer& m = mask->pixels();
    bool any_alpha = false;
    for (int y = 0; y < icon->m_height; ++y)
        for (int x = 0; x < icon->m_width; ++x) {
            size_t i = static_cast<size_t>(y * icon->m_width + x);
            icon->m_mask[i] = (m.get(x, y) & 0xFFFFFF) != 0;
            uint32_t c = colour ? colour->pixels().get(x, y) : m.get(x, y + icon->m_height) & 0xFFFFFF;
            if (colour && colour->pixels().bits_per_pixel() != 32)
                c &= 0xFFFFFF;
            any_alpha = any_alpha || (c >> 24) != 0;
            icon->m_colour[i] = c;
        }
    icon->m_alpha = any_alpha;
    return icon;
}

std::shared_ptr<Icon> Icon::from_image(const uint8_t* data, size_t size)
{
    if (!data)
        return nullptr;
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
        auto picture = DecodePicture(data, size);
        if (!picture)
            return nullptr;
        return from_pixels(picture->width, picture->height, std::move(picture->argb));
    }
    if (size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    uint32_t header_size = read32(data);
    int32_t width = static_cast<int32_t>(read32(data + 4));
    int32_t double_height = static_cast<int32_t>(read32(data + 8));
    int bpp = data[14] | (data[15] << 8);
    uint32_t compression = read32(data + 16);
    uint32_t used = read32(data + 32);
    if (header_size < 40 || header_size > size || width <= 0 || width > max_icon_side || double_height <= 0
        || double_height > 2 * max_icon_side || compression != BI_RGB)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return nullptr;
    int height = double_height / 2;
    if (height <= 0)
        return nullptr;
    size_t colours = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
    size_t table_offset = header_size;
    size_t xor_offset = table_offset + colours * 4;
    size_t xor_stride = static_cast<size_t>((width * bpp + 31) / 32) * 4;
    size_t and_stride = static_cast<size_t>((width + 31) / 32) * 4;
    size_t xor_size = xor_stride * static_cast<size_t>(height);
    size_t and_size = and_stride * static_cast<size_t>(height);
    if (xor_offset > size || size - xor_offset < xor_size + and_size)
        return nullptr;
    std::vector<uint32_t> table(colours);
    for (size_t i = 0; i < colours; ++i) {
        const uint8_t* q = data + table_offset + i * 4;
        table[i] = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
    }
    PixelBuffer pixels(const_cast<uint8_t*>(data + xor_offset), width, height, bpp, static_cast<int>(xor_stride), true);
    if (bpp == 1)
        pixels.set_palette(table[0], colours > 1 ? table[1] : 0xFFFFFF);
    else if (bpp <= 8)
        pixels.set_lookup(table.data(), static_cast<int>(colours));
    // The AND mask is the last part of the resource.
    PixelBuffer mask(const_cast<uint8_t*>(data + size - and_size), width, height, 1, static_cast<int>(and_stride), true);
    auto icon = std::make_shared<Icon>();
    icon->m_width = width;
    icon->m_height = height;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    icon->m_colour.resize(n);
    icon->m_mask.resize(n);
    bool any_alpha = false;
    // Row by row: a 32-bit row is one copy, and the mask's bits are read straight from its bytes.
    for (int y = 0; y < height; ++y) {
        uint32_t* colour = icon->m_colour.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* transparent = icon->m_mask.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        pixels.read_span(y, 0, width, colour);
        const uint8_t* mask_row = mask.row(y);
        for (int x = 0; x < width; ++x) {
            if (bpp != 32)
                colour[x] &= 0xFFFFFF;
            any_alpha = any_alpha || (colour[x] >> 24) != 0;
            transparent[x] = (mask_row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    icon->m_alpha = any_alpha;
    return icon;
}

std::shared_ptr<Icon> Icon::scaled(int width, int height) const
{
    if (width == m_width && height == m_height)
        return std::make_shared<Icon>(*this);
    if (width <= 0 || height <= 0 || width > max_icon_side || height > max_icon_side)
        return nullptr;
    auto out = std::make_shared<Icon>(*this);
    out->m_width = width;
    out->m_height = height;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    out->m_colour.assign(n, 0);
    out->m_mask.assign(n, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source area this pixel covers, at least one pixel.
            int x0 = x * m_width / width, x1 = std::max(x0 + 1, (x + 1) * m_width / width);
            int y0 = y * m_height / height, y1 = std::max(y0 + 1, (y + 1) * m_height / height);
            uint32_t sum[4] = { 0, 0, 0, 0 };
            uint32_t count = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t c = colour_at(sx, sy);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (c >> (8 * k)) & 0xFF;
                    ++count;
                }
            uint32_t c = 0;
            for (int k = 0; k < 4; ++k)
                c |= ((sum[k] + count / 2) / count) << (8 * k);
            size_t i = static_cast<size_t>(y * width + x);
            out->m_colour[i] = c;
            out->m_mask[i] = transparent_at(x0 + (x1 - x0 - 1) / 2, y0 + (y1 - y0 - 1) / 2);
        }
    return out;
}

void Icon::draw(DeviceContext& dc, int x, int y, int width, int height, UINT flags) const
{
    if (width <= 0 || height <= 0)
        return;
    std::shared_ptr<Icon> copy;
    const Icon* icon = this;
    if (width != m_width || height != m_height) {
        copy = scaled(width, height);
        if (!copy)
            return;
        icon = copy.get();
    }
    POINT origin = dc.to_target(x, y);
    PixelBuffer& t = dc.target();
    bool use_mask = flags & DI_MASK, use_image = flags & DI_IMAGE;
    auto apply = [&](size_t first, uint8_t* out, int count) {
        // Straight alpha over the destination, the mask unused; else the AND mask and XOR colour.
        if (icon->m_alpha && use_mask && use_image)
            spans::icon_alpha(icon->m_colour.data() + first, out, count);
        else
            spans::icon_masked(icon->m_colour.data() + first, icon->m_mask.data() + first, out, count, use_mask, use_image);
    };
    // Whole rows packed in the target and nothing clipped: the icon's rows are one span.
    if (dc.one_span(RECT { origin.x, origin.y, origin.x + width, origin.y + height })) {
        apply(0, t.row(origin.y), width * height);
        return;
    }
    for (int row = 0; row < height; ++row)
        dc.for_each_clipped(origin.y + row, origin.x, origin.x + width, [&](int yy, int a, int b) {
            size_t first = static_cast<size_t>(row * icon->m_width + (a - origin.x));
            t.change_span(yy, a, b - a, [&](uint8_t* out) { apply(first, out, b - a); });
        });
}

void Icon::to_bitmaps(HBITMAP& colour_handle, HBITMAP& mask_handle) const
{
    auto colour = Bitmap::create_device(m_width, m_height, 32);
    auto mask = Bitmap::create_device(m_width, m_height, 1);
    colour_handle = nullptr;
    mask_handle = nullptr;
    if (!colour || !mask)
        return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            colour->pixels().put(x, y, colour_at(x, y));
            mask->pixels().put_index(x, y, transparent_at(x, y) ? 1 : 0);
        }
    colour_handle = AddObject<HBITMAP>(colour);
    mask_handle = AddObject<HBITMAP>(mask);
}

}
