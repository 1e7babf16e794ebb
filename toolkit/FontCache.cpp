#include "toolkit/FontCache.h"

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/ScreenDC.h>
#include <common/TextConversion.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr const char* kFontNameSetting = "Core/Display/Font/Name";
constexpr const char* kFontSizeSetting = "Core/Display/Font/Size";
constexpr const char* kDefaultFontName = "Tahoma";
constexpr int kFontNameBytes = 260;

enum FontKind { Normal, Bold, SmallBold, Link, Small, LargeBold, FontKinds };

struct FontShape {
    int steps[3];
    LONG weight;
    bool underline;
};

// Heights in 1/144 inch for the size setting 0 (or any unknown value), 1 and 2.
constexpr FontShape kShapes[FontKinds] = {
    { { 16, 18, 20 }, FW_DONTCARE, false }, // normal
    { { 16, 18, 20 }, FW_BOLD, false }, // bold
    { { 14, 16, 18 }, FW_BOLD, false }, // small bold
    { { 14, 16, 18 }, FW_DONTCARE, true }, // link
    { { 14, 16, 18 }, FW_DONTCARE, false }, // small
    { { 20, 22, 24 }, FW_BOLD, false }, // large bold
};

struct FontCacheState {
    std::unique_ptr<Font> fonts[FontKinds];
    int lineHeight { 0 };
    int smallLineHeight { 0 };
    std::u16string faceName;
};

FontCacheState& Cache()
{
    static FontCacheState state;
    return state;
}

int SizeIndex()
{
    int size = QV_GetSettingLong(kFontSizeSetting, 0);
    return size == 1 || size == 2 ? size : 0;
}

Font* CreateFont(FontKind kind)
{
    const FontShape& shape = kShapes[kind];
    LOGFONTW description {};
    description.lfHeight = FontHeightForSteps(GetLogPixelsY(), shape.steps[SizeIndex()]);
    description.lfWeight = shape.weight;
    description.lfUnderline = shape.underline;
    const std::u16string& face = GetFontName();
    std::copy_n(face.c_str(), std::min<size_t>(face.size(), LF_FACESIZE - 1), description.lfFaceName);
    Font* font = new (std::nothrow) Font(description);
    Cache().fonts[kind].reset(font);
    return font;
}

// Returns the cached font; `created` tells whether this call made it.
Font* GetFont(FontKind kind, bool& created)
{
    created = false;
    if (Font* font = Cache().fonts[kind].get())
        return font;
    created = true;
    return CreateFont(kind);
}

bool RowIsInked(const uint8_t* row, int width)
{
    return std::any_of(row, row + width * 3, [](uint8_t byte) { return byte != 0; });
}

// Draws the text white on black into a cleared surface of the given size.
void RenderText(DibSurface& surface, Font* font, const std::u16string& text)
{
    std::memset(surface.Bits(), 0, static_cast<size_t>(surface.Stride()) * surface.Height());
    ScreenDC screen;
    BitmapDC dc(screen.Handle(), surface.Bitmap());
    if (font && font->Handle())
        SelectObject(dc.Handle(), font->Handle());
    SetBkColor(dc.Handle(), RGB(0, 0, 0));
    SetBkMode(dc.Handle(), OPAQUE);
    SetTextColor(dc.Handle(), RGB(255, 255, 255));
    RECT area { 0, 0, surface.Width(), surface.Height() };
    DrawTextW(dc.Handle(), text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE | DT_BOTTOM);
}

}

int GetLogPixelsY()
{
    ScreenDC screen;
    return GetDeviceCaps(screen.Handle(), LOGPIXELSY);
}

LONG FontHeightForSteps(int dpi, int steps)
{
    return -(dpi * steps / 144);
}

Font* GetNormalFont()
{
    bool created = false;
    Font* font = GetFont(Normal, created);
    if (created)
        GetBoldFont();
    return font;
}

Font* GetBoldFont()
{
    bool created = false;
    Font* font = GetFont(Bold, created);
    if (created && font)
        Cache().lineHeight = MeasureGlyphHeight(font);
    return font;
}

Font* GetSmallFont()
{
    bool created = false;
    Font* font = GetFont(Small, created);
    if (created)
        GetSmallBoldFont();
    return font;
}

Font* GetSmallBoldFont()
{
    bool created = false;
    Font* font = GetFont(SmallBold, created);
    if (created && font)
        Cache().smallLineHeight = MeasureGlyphHeight(font);
    return font;
}

Font* GetLinkFont()
{
    bool created = false;
    Font* font = GetFont(Link, created);
    if (created)
        GetSmallBoldFont();
    return font;
}

Font* GetLargeBoldFont()
{
    bool created = false;
    return GetFont(LargeBold, created);
}

int GetLineHeight()
{
    if (Cache().lineHeight == 0)
        GetNormalFont();
    return Cache().lineHeight;
}

int GetSmallLineHeight()
{
    if (Cache().smallLineHeight == 0)
        GetSmallFont();
    return Cache().smallLineHeight;
}

const std::u16string& GetFontName()
{
    FontCacheState& cache = Cache();
    if (cache.faceName.empty()) {
        char name[kFontNameBytes] = {};
        QV_GetSettingString(kFontNameSetting, kDefaultFontName, name, sizeof(name));
        cache.faceName = Utf8ToWide(name);
    }
    return cache.faceName;
}

void SetFontName(const std::u16string& name)
{
    if (name == GetFontName())
        return;
    QV_SetSettingString(kFontNameSetting, WideToUtf8(name).c_str());
    Cache().faceName = name;
    ResetFonts();
    QV_EventRaise(kEventGuiRefresh, nullptr);
}

void ResetFonts()
{
    FontCacheState& cache = Cache();
    for (auto& font : cache.fonts)
        font.reset();
    cache.lineHeight = 0;
    cache.smallLineHeight = 0;
}

int MeasureGlyphHeight(Font* font)
{
    DibSurface surface(200, 100);
    if (!surface.Bits())
        return 0;
    RenderText(surface, font, u"glpLyh1");
    int width = surface.Width();
    // As measured on the device: ink in the first stored row never ends the first scan, and the
    // second scan stops short of it.
    int first = 0;
    for (int row = 0; row < surface.Height() && first == 0; ++row) {
        if (RowIsInked(surface.StoredRow(row), width))
            first = row;
    }
    int last = 0;
    for (int row = surface.Height() - 1; row >= 1 && last == 0; --row) {
        if (RowIsInked(surface.StoredRow(row), width))
            last = row;
    }
    int height = last - first + 1;
    return height + height / 4 + 2;
}

bool FontCanDisplayText(const std::u16string& text)
{
    if (text.empty())
        return false;
    Font* font = GetNormalFont();
    TEXTMETRICW metrics {};
    {
        ScreenDC screen;
        HGDIOBJ previous = font && font->Handle() ? SelectObject(screen.Handle(), font->Handle()) : nullptr;
        BOOL measured = GetTextMetricsW(screen.Handle(), &metrics);
        if (previous)
            SelectObject(screen.Handle(), previous);
        if (!measured)
            return true;
    }
    DibSurface drawn(100, 50);
    DibSurface fallback(100, 50);
    if (!drawn.Bits() || !fallback.Bits())
        return true;
    RenderText(drawn, font, text);
    RenderText(fallback, font, std::u16string(text.size(), metrics.tmDefaultChar));
    size_t rowBytes = static_cast<size_t>(drawn.Width()) * 3;
    for (int row = 0; row < drawn.Height(); ++row) {
        if (std::memcmp(drawn.StoredRow(row), fallback.StoredRow(row), rowBytes) != 0)
            return true;
    }
    return false;
}
