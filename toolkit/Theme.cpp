#include "toolkit/Theme.h"

#include "toolkit/FontCache.h"

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/GdiObject.h>
#include <common/ScreenDC.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {


// Roles of a group member.
constexpr int32_t kRoleAdmin = 1;
constexpr int32_t kRoleModerator = 2;
constexpr int32_t kRoleBanned = 4;
constexpr int32_t kRoleSilenced = 8;

constexpr UINT kItemTextFlags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kLabelFlags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}

int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

// Moves the left and right sides in by dx, the top and bottom by dy.
void Shrink(RECT& rect, int dx, int dy)
{
    rect.left += dx;
    rect.right -= dx;
    rect.top += dy;
    rect.bottom -= dy;
}

void MoveDown(RECT& rect, int dy)
{
    rect.top += dy;
    rect.bottom += dy;
}

HFONT HandleOf(Font* font)
{
    return font ? font->Handle() : nullptr;
}

GdiObject SolidPen(COLORREF colour, int width = 1)
{
    GdiObject pen;
    pen.CreatePen(colour, width);
    return pen;
}

GdiObject SolidBrush(COLORREF colour)
{
    return GdiObject(CreateSolidBrush(colour));
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    GdiObject brush = SolidBrush(colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void LineInColour(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1)
{
    GdiObject pen = SolidPen(colour);
    SelectedObject selected(dc, pen.Get());
    Line(dc, x0, y0, x1, y1);
}

// The size DrawText gives the text in the DC's current font on one line.
SIZE MeasureText(HDC dc, LPCWSTR text, UINT flags)
{
    RECT bounds {};
    DrawTextW(dc, text, -1, &bounds, flags | DT_CALCRECT);
    return { Width(bounds), Height(bounds) };
}

int Mix(int start, int end, int weightOfEnd, int total)
{
    return (start * (total - weightOfEnd) + end * weightOfEnd) / total;
}

}

void Theme::FillBackground(HDC dc, const RECT& rect)
{
    FillSolid(dc, rect, WindowBackground);
}

RECT* Theme::ItemContentRect(RECT* out, const RECT& row)
{
    int quarter = GetLineHeight() / 4;
    *out = row;
    Shrink(*out, quarter, quarter);
    if (quarter != 0)
        out->bottom += 1;
    return out;
}

void Theme::DrawButtonFace(HDC dc, const RECT& rect)
{
    FillGradientRgb(dc, rect, ButtonGradient.top.Packed(), ButtonGradient.bottom.Packed());
}

void Theme::DrawPanel(HDC dc, const RECT& rect)
{
    DrawPanelBody(dc, rect);
}

void Theme::DrawBusyPulse(HDC dc, const RECT& rect)
{
    int half = Width(rect) / 2;
    int phase = static_cast<int>((static_cast<DWORD>(GetTickCount()) / 150) % 8);
    RECT pulse = rect;
    int shrink = half - half * phase / 8;
    Shrink(pulse, shrink, shrink);
    COLORREF colour = RGB(Mix(PulseBlend.top.red, PulseBlend.bottom.red, phase, 8),
                          Mix(PulseBlend.top.green, PulseBlend.bottom.green, phase, 8),
                          Mix(PulseBlend.top.blue, PulseBlend.bottom.blue, phase, 8));
    {
        GdiObject pen = SolidPen(colour);
        GdiObject brush = SolidBrush(colour);
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, brush.Get());
        Ellipse(dc, pulse.left, pulse.top, pulse.right, pulse.bottom);
    }
    // The centre dot keeps its 5 px at every density.
    GdiObject pen = SolidPen(PulseCoreOutline);
    GdiObject brush = SolidBrush(PulseCoreFill);
    SelectedObject selectedPen(dc, pen.Get());
    SelectedObject selectedBrush(dc, brush.Get());
    Ellipse(dc, rect.left + half - 5, rect.top + half - 5, rect.right - half + 5, rect.bottom - half + 5);
}

void Theme::DrawTabStripBackground(HDC dc, const RECT& rect)
{
    DrawPanelBody(dc, rect);
}

void Theme::DrawTab(HDC dc, const RECT& rect, bool selected, bool focused, int inset)
{
    RECT margins {};
    TabMargins(&margins);
    int top = rect.top + margins.top;
    // The selected tab covers the strip's line below it.
    int bottom = rect.bottom + (selected ? 1 : 0);
    {
        POINT outline[] = {
            { rect.left, bottom }, { rect.left, top + inset }, { rect.left + inset, top },
            { rect.right - inset, top }, { rect.right, top + inset }, { rect.right, bottom },
        };
        GdiObject pen = SolidPen(TabOutline);
        GdiObject brush = SolidBrush(selected ? SelectedTabFill : TabFill);
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, brush.Get());
        Polygon(dc, outline, 6);
    }
    RECT face { rect.left + 2, top + 2, rect.right - 1, bottom };
    int faceHeight = Height(face);
    if (selected) {
        FillGradientRgb(dc, face, SelectedTabGradient.top.Packed(), SelectedTabGradient.bottom.Packed());
    } else {
        RECT upper { face.left, face.top, face.right, face.top + faceHeight / 2 };
        RECT lower { face.left, face.bottom + faceHeight / 2 - faceHeight, face.right, face.bottom };
        FillGradientRgb(dc, upper, TabUpperGradient.top.Packed(), TabUpperGradient.bottom.Packed());
        FillGradientRgb(dc, lower, TabLowerGradient.top.Packed(), TabLowerGradient.bottom.Packed());
    }
    if (focused && selected) {
        RECT focus { rect.left, top, rect.right, bottom };
        Shrink(focus, inset, inset);
        focus.right += 1;
        focus.bottom += 1;
        SetTextColor(dc, RGB(0, 0, 0));
        DrawFocusRect(dc, &focus);
    }
}

int Theme::TabHeight()
{
    int dpi = GetLogPixelsY();
    int height = 0;
    switch (QV_GetSettingLong(kSettingTabSize, 1)) {
    case 1:
        height = dpi * 26 / 96;
        break;
    case 2:
        height = dpi * 31 / 96;
        break;
    default:
        height = dpi * 21 / 96;
        break;
    }
    return std::max(height, GetLineHeight() + 4);
}

RECT* Theme::TabMargins(RECT* out)
{
    *out = { 0, GetLogPixelsY() * 3 / 96, 0, 0 };
    return out;
}

void Theme::DrawViewBackground(HDC dc, const RECT& rect)
{
    DrawListBackground(dc, rect, false, nullptr);
}

void Theme::DrawListBackground(HDC dc, const RECT& rect, bool useWindowBackground, HBITMAP bitmap)
{
    BITMAP picture {};
    if (bitmap && HasCornerPicture && GetObjectW(bitmap, sizeof(picture), &picture)) {
        int width = picture.bmWidth;
        int height = picture.bmHeight;
        FillSolid(dc, { rect.left, rect.top, rect.right, rect.bottom - height }, CornerPictureBackground);
        FillSolid(dc, { rect.left, rect.bottom - height, rect.right - width, rect.bottom }, CornerPictureBackground);
        BitmapDC source(dc, bitmap);
        BitBlt(dc, rect.right - width, rect.bottom - height, width, height, source.Handle(), 0, 0, SRCCOPY);
        return;
    }
    if (useWindowBackground)
        FillBackground(dc, rect);
    else
        FillSolid(dc, rect, ListBackground);
}

void Theme::DrawSelection(HDC dc, const RECT& rect, bool selected, bool focused, int)
{
    if (!selected || !focused)
        return;
    RECT inside = rect;
    Shrink(inside, 1, 1);
    FillSolid(dc, inside, SelectionFill);
}

void Theme::DrawRoundedItem(HDC dc, const RECT& rect, bool selected, bool focused)
{
    RECT content {};
    ItemContentRect(&content, rect);
    int corner = Height(content) & ~1;
    {
        GdiObject pen = SolidPen(RoundedItemFill);
        GdiObject brush = SolidBrush(RoundedItemFill);
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, brush.Get());
        RoundRect(dc, content.left, content.top, content.right, content.bottom, corner, corner);
    }
    if (selected && focused) {
        SetTextColor(dc, RGB(0, 0, 0));
        DrawFocusRect(dc, &content);
    }
}

void Theme::DrawItemText(HDC dc, const RECT& rect, LPCWSTR text)
{
    RECT content {};
    ItemContentRect(&content, rect);
    RECT area { content.left + Height(content) / 2, content.top, content.right, content.bottom };
    SelectedObject font(dc, HandleOf(GetNormalFont()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RowText);
    DrawTextW(dc, text, -1, &area, kItemTextFlags);
}

void Theme::DrawItemBackground(HDC dc, const RECT& rect, bool selected, bool focused)
{
    DrawSelection(dc, rect, selected, focused, 0);
}

void Theme::DrawCenteredText(HDC dc, const RECT& rect, LPCWSTR text)
{
    RECT caption {};
    CaptionRect(&caption, rect);
    int height = Height(caption);
    RECT area { caption.left + height / 2, caption.top, caption.right - height / 2, caption.bottom };
    SelectedObject font(dc, HandleOf(GetNormalFont()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, CaptionText);
    DrawTextW(dc, text, -1, &area, DT_CENTER | kItemTextFlags);
}

bool Theme::DrawScrollingLabel(HDC dc, const RECT& rect, LPCWSTR text, int offset, bool withLine)
{
    int gap = GetLogPixelsY() / 6;
    Font* font = GetNormalFont();
    SelectedObject selectedFont(dc, HandleOf(font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ScrollingLabelText);
    int textWidth = MeasureText(dc, text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER).cx;

    int height = Height(rect) & ~1;
    RECT frame = rect;
    frame.right = std::min<LONG>(rect.right, rect.left + textWidth + height);
    {
        GdiObject pen = SolidPen(ScrollingLabelFrame);
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
        RoundRect(dc, frame.left, frame.top, frame.right, frame.bottom, height, height);
        if (withLine) {
            int middle = rect.top + Height(rect) / 2;
            Line(dc, frame.right, middle, rect.right, middle);
        }
    }

    RECT area = frame;
    Shrink(area, height / 2, 1);
    int areaWidth = Width(area);
    int areaHeight = Height(area);
    if (areaWidth >= textWidth) {
        DrawTextW(dc, text, -1, &area, kLabelFlags);
        return false;
    }
    if (areaWidth <= 0 || areaHeight <= 0)
        return true;

    // Two copies a gap apart, so the text comes round again as it leaves on the left.
    int period = textWidth + gap;
    int shift = ((offset % period) + period) % period;
    ScreenDC screen;
    GdiObject bitmap(CreateCompatibleBitmap(screen.Handle(), areaWidth, areaHeight));
    BitmapDC strip(screen.Handle(), bitmap.Bitmap());
    if (!bitmap || !strip.Handle())
        return true;
    FillSolid(strip.Handle(), { 0, 0, areaWidth, areaHeight }, WindowBackground);
    SelectedObject stripFont(strip.Handle(), HandleOf(font));
    SetBkMode(strip.Handle(), TRANSPARENT);
    SetTextColor(strip.Handle(), ScrollingLabelText);
    for (int x : { -shift, -shift + period }) {
        RECT copy { x, 0, x + textWidth, areaHeight };
        DrawTextW(strip.Handle(), text, -1, &copy, kLabelFlags);
    }
    BitBlt(dc, area.left, area.top, areaWidth, areaHeight, strip.Handle(), 0, 0, SRCCOPY);
    return true;
}

void Theme::DrawCheckBox(HDC dc, const RECT& rect, LPCWSTR text, bool enabled, bool checked, bool radio)
{
    int height = Height(rect);
    {
        SelectedObject font(dc, HandleOf(GetNormalFont()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled ? CheckText : CheckTextDisabled);
        RECT label { rect.left + 4 * height / 3, rect.top, rect.right, rect.bottom };
        MoveDown(label, (height - MeasureText(dc, text, DT_SINGLELINE | DT_NOPREFIX).cy) / 2);
        DrawTextW(dc, text, -1, &label, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    RECT box { rect.left + 1, rect.top + 1, rect.left + height - 1, rect.bottom - 1 };
    GdiObject pen = SolidPen(enabled ? CheckOutline : CheckOutlineDisabled);
    GdiObject brush = SolidBrush(CheckFill);
    SelectedObject selectedPen(dc, pen.Get());
    SelectedObject selectedBrush(dc, brush.Get());
    bool marked = enabled && checked;
    if (radio) {
        // An odd diameter gives the circle a centre pixel.
        if (Height(box) % 2 == 0) {
            box.right -= 1;
            box.bottom -= 1;
        }
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (!marked)
            return;
        int shrink = Height(box) < 13 ? 2 : 4;
        Shrink(box, shrink, shrink);
        GdiObject dotPen = SolidPen(CheckMark);
        GdiObject dotBrush = SolidBrush(CheckMark);
        SelectedObject selectedDotPen(dc, dotPen.Get());
        SelectedObject selectedDotBrush(dc, dotBrush.Get());
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        return;
    }
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    if (!marked)
        return;
    Shrink(box, 2, 2);
    GdiObject crossPen = SolidPen(CheckMark, 2);
    SelectedObject selectedCrossPen(dc, crossPen.Get());
    Line(dc, box.left, box.top, box.right - 1, box.bottom - 1);
    Line(dc, box.right - 1, box.top, box.left, box.bottom - 1);
}

void Theme::DrawSeparatedItemBackground(HDC dc, const RECT& rect, bool selected, bool focused, int extra)
{
    RECT above = rect;
    above.bottom -= 1;
    DrawSelection(dc, above, selected, focused, extra);
    LineInColour(dc, SelectionFill, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
}

RECT* Theme::CaptionRect(RECT* out, const RECT& rect)
{
    int inset = Height(rect) / 5;
    *out = rect;
    Shrink(*out, inset, inset);
    out->bottom = rect.bottom - 1;
    return out;
}

void Theme::FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom)
{
    FillGradientRgb(dc, rect, (GetRValue(top) << 16) | (GetGValue(top) << 8) | GetBValue(top),
                    (GetRValue(bottom) << 16) | (GetGValue(bottom) << 8) | GetBValue(bottom));
}

void Theme::FillGradientRgb(HDC dc, const RECT& rect, uint32_t top, uint32_t bottom)
{
    auto vertex = [](LONG x, LONG y, uint32_t rgb) {
        return TRIVERTEX { x, y, static_cast<COLOR16>(((rgb >> 16) & 0xFF) << 8),
                           static_cast<COLOR16>(((rgb >> 8) & 0xFF) << 8), static_cast<COLOR16>((rgb & 0xFF) << 8), 0 };
    };
    TRIVERTEX vertices[] = { vertex(rect.left, rect.top, top), vertex(rect.right, rect.bottom, bottom) };
    GRADIENT_RECT mesh { 0, 1 };
    GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void Theme::DrawEdge(HDC dc, RECT* rect, UINT edge, UINT sides)
{
    RECT inside = *rect;
    // One ring: light or shadow on the top and left, the other on the bottom and right; each
    // drawn side then moves in by one pixel for the next ring.
    auto ring = [&](COLORREF topLeft, COLORREF bottomRight) {
        RECT r = inside;
        {
            GdiObject pen = SolidPen(topLeft);
            SelectedObject selected(dc, pen.Get());
            if (sides & Top)
                Line(dc, r.left, r.top, r.right - 1, r.top);
            if (sides & Left)
                Line(dc, r.left, r.top, r.left, r.bottom - 1);
        }
        GdiObject pen = SolidPen(bottomRight);
        SelectedObject selected(dc, pen.Get());
        if (sides & Bottom)
            Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
        if (sides & Right)
            Line(dc, r.right - 1, r.top, r.right - 1, r.bottom);
        inside.left += (sides & Left) ? 1 : 0;
        inside.top += (sides & Top) ? 1 : 0;
        inside.right -= (sides & Right) ? 1 : 0;
        inside.bottom -= (sides & Bottom) ? 1 : 0;
    };
    if (edge & (RaisedOuter | SunkenOuter)) {
        bool raised = edge & RaisedOuter;
        ring(raised ? EdgeOuterLight : EdgeOuterShadow, raised ? EdgeOuterShadow : EdgeOuterLight);
    }
    if (edge & (RaisedInner | SunkenInner)) {
        bool raised = edge & RaisedInner;
        ring(raised ? EdgeInnerLight : EdgeInnerShadow, raised ? EdgeInnerShadow : EdgeInnerLight);
    }
    if (sides & Adjust)
        *rect = inside;
}

void Theme::DrawPanelBody(HDC dc, const RECT& rect)
{
    FillSolid(dc, rect, PanelFill);
    RECT band { rect.left, rect.top + 2, rect.right, rect.top + GetLogPixelsY() / 10 + 2 };
    FillGradientRgb(dc, band, PanelGradient.top.Packed(), PanelGradient.bottom.Packed());
    LineInColour(dc, PanelLine, rect.left, rect.top + 1, rect.right, rect.top + 1);
}

void Theme::DrawHeading(HDC dc, const RECT& rect)
{
    DrawHeadingBody(dc, rect);
}

void Theme::DrawHeadingBody(HDC dc, const RECT& rect)
{
    if (rect.bottom <= rect.top)
        return;
    int last = rect.bottom - 1;
    int span = last - rect.top;
    // Alternate rows start from two colours, which gives the bar its fine stripes.
    for (int y = rect.top; y < last; ++y) {
        const ColourTriple& start = y % 2 != 0 ? HeadingStartOdd : HeadingStartEven;
        int done = y - rect.top;
        COLORREF colour = RGB(Mix(start.red, HeadingEnd.red, done, span), Mix(start.green, HeadingEnd.green, done, span),
                              Mix(start.blue, HeadingEnd.blue, done, span));
        LineInColour(dc, colour, rect.left, y, rect.right, y);
    }
    LineInColour(dc, HeadingBottomLine, rect.left, last, rect.right, last);
}

void Theme::DrawDropTriangle(HDC dc, const RECT& rect)
{
    int reach = 3 * Width(rect) / 2;
    int side = reach / 4;
    int x = rect.right - reach;
    int y = rect.top + Height(rect) / 2 - side / 2;
    POINT corners[] = { { x + side, y }, { x + 2 * side, y + side }, { x + 3 * side, y } };
    GdiObject pen = SolidPen(TriangleOutline);
    GdiObject brush = SolidBrush(TriangleFill);
    SelectedObject selectedPen(dc, pen.Get());
    SelectedObject selectedBrush(dc, brush.Get());
    Polygon(dc, corners, 3);
}

void Theme::DrawArrow(HDC dc, const RECT& rect, int direction, COLORREF colour)
{
    int e = Width(rect) / 4;
    int f = Height(rect) / 4;
    int l = rect.left;
    int t = rect.top;
    POINT points[3] {};
    bool sideways = direction == ArrowLeft || direction == ArrowRight;
    switch (direction) {
    case ArrowUp:
        points[0] = { l + e, t + 2 * f + f / 2 };
        points[1] = { l + 2 * e, t + f + f / 2 };
        points[2] = { l + 3 * e, t + 2 * f + f / 2 };
        break;
    case ArrowLeft:
        points[0] = { l + 2 * e + e / 2, t + f };
        points[1] = { l + e + e / 2, t + 2 * f };
        points[2] = { l + 2 * e + e / 2, t + 3 * f };
        break;
    case ArrowRight:
        points[0] = { l + e + e / 2, t + f };
        points[1] = { l + 2 * e + e / 2, t + 2 * f };
        points[2] = { l + e + e / 2, t + 3 * f };
        break;
    default:
        points[0] = { l + e, t + f + f / 2 };
        points[1] = { l + 2 * e, t + 2 * f + f / 2 };
        points[2] = { l + 3 * e, t + f + f / 2 };
        break;
    }
    GdiObject pen = SolidPen(colour);
    SelectedObject selected(dc, pen.Get());
    // Twice, one pixel apart, for a 2-px chevron.
    for (int pass = 0; pass < 2; ++pass) {
        Polyline(dc, points, 3);
        SetPixel(dc, points[2].x, points[2].y, colour);
        for (POINT& point : points) {
            point.x += sideways ? 1 : 0;
            point.y += sideways ? 0 : 1;
        }
    }
}

int Theme::DrawContactBadges(HDC dc, const RECT& rect, const ContactData* contact, const int32_t* role)
{
    if (!contact)
        return 0;
    std::map<std::u16string, COLORREF> labels;
    auto add = [&labels](const char* key, COLORREF colour) { labels.emplace(Utf8ToWide(TranslatePhrase(key)), colour); };
    if (role) {
        switch (*role) {
        case kRoleAdmin:
            add("admin", AdminLabel);
            break;
        case kRoleModerator:
            add("mod", ModLabel);
            break;
        case kRoleBanned:
            add("banned (state label)", DimText);
            break;
        case kRoleSilenced:
            add("silenced (state label)", DimText);
            break;
        default:
            break;
        }
    }
    // Only staff and very important users are told who is marked a pest.
    int32_t ownPrivileges = QV_GetVariantLong(kVariantPrivileges);
    if ((contact->privileges & kPrivilegePest) && (ownPrivileges & (kPrivilegeStaff | kPrivilegeVip)))
        add("pest", PestLabel);
    if (contact->privileges & kPrivilegeStaff)
        add("staff", LinkText);
    if (contact->privileges & kPrivilegeVip)
        add("vip", LinkText);
    if (contact->blocked & 1)
        add("blocked", DimText);
    if (labels.empty())
        return 0;

    SelectedObject font(dc, HandleOf(GetSmallFont()));
    SetBkMode(dc, TRANSPARENT);
    RECT area = rect;
    auto drawRightAligned = [&](const std::u16string& text, COLORREF colour) {
        SetTextColor(dc, colour);
        DrawTextW(dc, text.c_str(), -1, &area, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
        area.right -= MeasureText(dc, text.c_str(), DT_SINGLELINE).cx;
    };
    bool first = true;
    for (const auto& [text, colour] : labels) {
        if (!first)
            drawRightAligned(u" | ", Text);
        first = false;
        drawRightAligned(text, colour);
    }
    return rect.right - area.right;
}

char* Theme::Version(char* buffer, size_t size)
{
    return CopyName("V1.0", buffer, size);
}

char* Theme::CopyName(const char* text, char* buffer, size_t size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", text);
    return buffer;
}
