// The objects a DC draws with. Pens, brushes and regions are small enough to share this file;
// bitmaps, fonts and icons have their own.
#pragma once

#include "gdi/HandleTable.h"
#include "gdi/Region.h"

#include <win/types.h>

#include <cstdint>
#include <memory>

namespace platform::gdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, Icon };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind)
        : m_kind(kind)
    {
    }
    virtual ~GdiObject() = default;

    ObjectKind kind() const { return m_kind; }
    bool is_stock() const { return m_stock; }
    void make_stock() { m_stock = true; }

private:
    ObjectKind m_kind;
    bool m_stock { false };
};

// COLORREF is 0x00BBGGRR; pixels are 0x00RRGGBB.
inline uint32_t pixel_from_colorref(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF colorref_from_pixel(uint32_t p)
{
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

class Pen : public GdiObject {
public:
    Pen(int style, int width, COLORREF colour)
        : GdiObject(ObjectKind::Pen)
        , style(style)
        , width(width < 1 ? 1 : width)
        , colour(colour)
    {
    }
    bool is_null() const { return style == 5; }

    int style { 0 };
    int width { 1 };
    COLORREF colour { 0 };
};

class Brush : public GdiObject {
public:
    explicit Brush(COLORREF colour, bool null = false)
        : GdiObject(ObjectKind::Brush)
        , colour(colour)
        , null(null)
    {
    }

    COLORREF colour { 0 };
    bool null { false };
};

class RegionObject : public GdiObject {
public:
    RegionObject()
        : GdiObject(ObjectKind::Region)
    {
    }

    Region region;
};

HandleTable<GdiObject>& Objects();

template<typename T>
std::shared_ptr<T> FindObject(const void* handle, ObjectKind kind)
{
    auto object = Objects().find(handle);
    if (!object || object->kind() != kind)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}

template<typename Handle, typename T>
Handle AddObject(std::shared_ptr<T> object)
{
    return static_cast<Handle>(Objects().add(std::move(object)));
}

}
