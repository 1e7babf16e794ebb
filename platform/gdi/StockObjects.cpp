#include "gdi/StockObjects.h"

#include "gdi/Font.h"

#include <array>
#include <mutex>

namespace platform::gdi {

HandleTable<GdiObject>& Objects()
{
    static auto* table = new HandleTable<GdiObject>;
    return *table;
}

namespace {

struct Stock {
    std::array<std::shared_ptr<GdiObject>, 18> objects;
    std::shared_ptr<Bitmap> bitmap;

    Stock()
    {
        auto brush = [](COLORREF c, bool null = false) { return std::make_shared<Brush>(c, null); };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        objects[NULL_BRUSH] = brush(0, true);
        objects[WHITE_PEN] = std::make_shared<Pen>(PS_SOLID, 1, RGB(255, 255, 255));
        objects[BLACK_PEN] = std::make_shared<Pen>(PS_SOLID, 1, RGB(0, 0, 0));
        objects[NULL_PEN] = std::make_shared<Pen>(PS_NULL, 1, 0);
        bitmap = Bitmap::create_device(1, 1, 1);
        bitmap->make_stock();
        Objects().add(bitmap);
        for (auto& o : objects)
            if (o) {
                o->make_stock();
                Objects().add(o);
            }
    }
};

Stock& stock()
{
    static auto* s = new Stock;
    return *s;
}

std::shared_ptr<Font> system_font()
{
    static std::once_flag once;
    static std::shared_ptr<Font>* font = nullptr;
    std::call_once(once, [] {
        font = new std::shared_ptr<Font>(Font::create_default());
        (*font)->make_stock();
        Objects().add(*font);
    });
    return *font;
}

}

std::shared_ptr<Pen> StockPen(int index)
{
    return std::static_pointer_cast<Pen>(stock().objects[static_cast<size_t>(index)]);
}

std::shared_ptr<Brush> StockBrush(int index)
{
    return std::static_pointer_cast<Brush>(stock().objects[static_cast<size_t>(index)]);
}

std::shared_ptr<Font> StockFont()
{
    return system_font();
}

std::shared_ptr<Bitmap> StockBitmap()
{
    return stock().bitmap;
}

std::shared_ptr<GdiObject> StockObject(int index)
{
    if (index == SYSTEM_FONT || index == DEFAULT_GUI_FONT)
        return system_font();
    if (index < 0 || index >= static_cast<int>(stock().objects.size()))
        return nullptr;
    return stock().objects[static_cast<size_t>(index)];
}

}
