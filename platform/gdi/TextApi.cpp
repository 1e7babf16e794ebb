// Fonts, text measuring and drawing.
#include "gdi/DeviceContext.h"
#include "gdi/Font.h"
#include "gdi/TextLayout.h"
#include "gdi/TextRenderer.h"

#include <win/errors.h>
#include <win/gdi.h>

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

namespace {

int text_length(LPCWSTR text, int count)
{
    if (!text)
        return 0;
    if (count >= 0)
        return count;
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Per UTF-16 unit advances (a surrogate pair's second unit adds nothing).
std::vector<int> unit_advances(TextRenderer& renderer, LPCWSTR text, int count)
{
    std::u32string chars = CodePoints(text, count);
    std::vector<int> per_char = renderer.advances(chars);
    std::vector<int> out(static_cast<size_t>(count), 0);
    size_t unit = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        out[unit] = per_char[i];
        unit += chars[i] > 0xFFFF ? 2 : 1;
    }
    return out;
}

const char16_t offered_face[] = u"Tahoma";

}

PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* logfont)
{
    if (!logfont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = Font::create(*logfont);
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddObject<HFONT>(font);
}

PLATFORM_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics)
{
    auto context = FindDC(dc);
    if (!context || !metrics || !context->state().font)
        return FALSE;
    *metrics = context->state().font->metrics();
    return TRUE;
}

PLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    auto context = FindDC(dc);
    if (!context || !size || count < 0 || (!text && count > 0))
        return FALSE;
    TextRenderer renderer(*context);
    size->cx = renderer.width(CodePoints(text, count));
    size->cy = renderer.line_height();
    return TRUE;
}

PLATFORM_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, LPINT fit, LPINT widths,
                                        LPSIZE size)
{
    auto context = FindDC(dc);
    if (!context || !size || count < 0 || (!text && count > 0))
        return FALSE;
    TextRenderer renderer(*context);
    std::vector<int> advances = unit_advances(renderer, text, count);
    int total = 0, fitting = 0;
    bool still_fits = true;
    for (int i = 0; i < count; ++i) {
        total += advances[static_cast<size_t>(i)];
        if (widths)
            widths[i] = total;
        if (still_fits && total <= max_extent)
            fitting = i + 1;
        else
            still_fits = false;
    }
    if (fit)
        *fit = fitting;
    size->cx = total;
    size->cy = renderer.line_height();
    return TRUE;
}

PLATFORM_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    auto context = FindDC(dc);
    if (!context || !rect || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int length = text_length(text, count);
    // No text takes no room: not even one line.
    if (length == 0 && (format & DT_CALCRECT)) {
        rect->right = rect->left;
        rect->bottom = rect->top;
        return 0;
    }
    TextRenderer renderer(*context);
    TextLayout layout(renderer, format);
    layout.layout(text, length, *rect);
    return layout.draw(*context, *rect);
}

PLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                              const INT* dx)
{
    auto context = FindDC(dc);
    if (!context || (!text && count > 0))
        return FALSE;
    auto& state = context->state();
    if (rect && (options & ETO_OPAQUE))
        context->fill_rect(context->to_target(*rect), pixel_from_colorref(state.bk_colour));
    TextRenderer renderer(*context);
    std::u32string runs = CodePoints(text, static_cast<int>(count));
    std::vector<int> advances;
    if (dx) {
        // Explicit advances are per UTF-16 unit; fold a pair's two into its character.
        for (UINT i = 0; i < count; ++i) {
            bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            advances.push_back(dx[i] + (high ? dx[i + 1] : 0));
            if (high)
                ++i;
        }
    }
    int width = 0;
    if (dx)
        for (int a : advances)
            width += a;
    else
        width = renderer.width(runs);
    bool update = state.text_align & TA_UPDATECP;
    if (update) {
        x = state.position.x;
        y = state.position.y;
    }
    int left = x;
    UINT horizontal = state.text_align & (TA_CENTER | TA_RIGHT);
    if (horizontal == TA_CENTER)
        left = x - width / 2;
    else if (horizontal == TA_RIGHT)
        left = x - width;
    int top = y;
    UINT vertical = state.text_align & (TA_BASELINE | TA_BOTTOM);
    if (vertical == TA_BASELINE)
        top = y - renderer.ascent();
    else if (vertical == TA_BOTTOM)
        top = y - renderer.line_height();
    std::optional<RECT> limit;
    if (rect && (options & ETO_CLIPPED))
        limit = context->to_target(*rect);
    POINT p = context->to_target(left, top);
    renderer.draw(p.x, p.y, runs, limit, {}, dx ? &advances : nullptr, false, (options & ETO_RTLREADING) != 0);
    if (update)
        state.position.x = horizontal == TA_RIGHT ? left : left + width;
    return TRUE;
}

PLATFORM_API int GetTextFaceW(HDC dc, int count, LPWSTR face)
{
    auto context = FindDC(dc);
    if (!context || !context->state().font)
        return 0;
    const WCHAR* name = context->state().font->logfont().lfFaceName;
    if (!name[0])
        name = offered_face;
    int length = 0;
    while (name[length] && length < LF_FACESIZE)
        ++length;
    if (!face)
        return length + 1;
    if (count <= 0)
        return 0;
    int n = std::min(length, count - 1);
    std::copy(name, name + n, face);
    face[n] = 0;
    return n + 1;
}

PLATFORM_API int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data)
{
    if (!FindDC(dc) || !proc)
        return 0;
    // One family stands in for every face; it is offered under the device's own face name.
    if (family && std::u16string_view(family) != std::u16string_view(offered_face))
        return 1;
    LOGFONTW lf {};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    std::copy(std::begin(offered_face), std::end(offered_face), lf.lfFaceName);
    auto font = Font::create(lf);
    if (!font)
        return 1;
    return proc(&font->logfont(), &font->metrics(), TRUETYPE_FONTTYPE, data);
}
