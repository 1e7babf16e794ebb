// The objects every DC starts with and GetStockObject hands out; never deleted.
#pragma once

#include "gdi/Bitmap.h"
#include "gdi/GdiObject.h"

#include <memory>

namespace platform::gdi {

class Font;

std::shared_ptr<Pen> StockPen(int index);
std::shared_ptr<Brush> StockBrush(int index);
std::shared_ptr<Font> StockFont();
// The 1 x 1 monochrome bitmap a new memory DC holds.
std::shared_ptr<Bitmap> StockBitmap();
// The stock object of GetStockObject's index, or null.
std::shared_ptr<GdiObject> StockObject(int index);

}
