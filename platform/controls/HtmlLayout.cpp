#include "controls/HtmlLayout.h"

#include "controls/ControlColors.h"
#include "controls/PaintTools.h"
#include "shell/ShellMetrics.h"

#include <algorithm>

namespace platform::controls {

namespace {

constexpr int kImageSize = 16;

}

HtmlLayout::HtmlLayout()
{
    m_dc = CreateCompatibleDC(nullptr);
}

HtmlLayout::~HtmlLayout()
{
    DeleteDC(m_dc);
    for (auto& [key, font] : m_fonts)
        DeleteObject(font);
}

HFONT HtmlLayout::font_for(const HtmlStyle& style) const
{
    int percent = std::clamp(style.font_percent, 30, 400);
    int key = percent * 4 + (style.bold ? 2 : 0) + (style.underline ? 1 : 0);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    LOGFONTW base {};
    GetObjectW(DefaultFont(), sizeof base, &base);
    LOGFONTW lf = base;
    if (lf.lfHeight == 0)
        lf.lfHeight = -shell::Scaled(11);
    lf.lfHeight = lf.lfHeight * percent / 100;
    if (lf.lfHeight == 0)
        lf.lfHeight = -1;
    lf.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = style.underline ? 1 : 0;
    HFONT font = CreateFontIndirectW(&lf);
    m_fonts[key] = font;
    return font;
}

void HtmlLayout::layout(const HtmlDocument& document, int width)
{
    m_boxes.clear();
    width = std::max(width, 1);
    int margin = shell::Scaled(2);
    int y = margin;
    std::vector<Box> line;
    int line_height = 0;
    int x = margin;
    int align = 0;
    auto finish_line = [&](int min_height) {
        int h = std::max(line_height, min_height);
        int used = 0;
        for (const Box& b : line)
            used = std::max<int>(used, b.rect.right);
        int shift = 0;
        if (align == 1)
            shift = std::max(0, (width - margin - used) / 2);
        else if (align == 2)
            shift = std::max(0, width - margin - used);
        for (Box& b : line) {
            int bh = b.rect.bottom - b.rect.top;
            b.rect.left += shift;
            b.rect.right += shift;
            b.rect.top = y + h - bh;
            b.rect.bottom = y + h;
            m_boxes.push_back(std::move(b));
        }
        line.clear();
        y += h;
        x = margin;
        line_height = 0;
    };
    const auto& items = document.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const HtmlItem& item = items[i];
        if (line.empty())
            align = item.style.align;
        HGDIOBJ old = SelectObject(m_dc, font_for(item.style));
        int h = LineHeight(m_dc);
        switch (item.kind) {
        case HtmlItem::Kind::LineBreak:
            finish_line(h);
            break;
        case HtmlItem::Kind::ParagraphBreak:
            finish_line(line.empty() ? 0 : h);
            y += h / 2;
            break;
        case HtmlItem::Kind::Image:
        case HtmlItem::Kind::Button: {
            SIZE size { shell::Scaled(kImageSize), shell::Scaled(kImageSize) };
            if (item.kind == HtmlItem::Kind::Button) {
                SIZE text = MeasureText(m_dc, item.text);
                size = SIZE { text.cx + shell::Scaled(16), h + shell::Scaled(8) };
            }
            if (x + size.cx > width - margin && !line.empty())
                finish_line(0);
            line.push_back(Box { RECT { x, 0, x + size.cx, size.cy }, i, item.text });
            x += size.cx + shell::Scaled(4);
            line_height = std::max<int>(line_height, size.cy);
            break;
        }
        case HtmlItem::Kind::Text: {
            // Words, each with the blanks that follow it.
            std::u16string_view text = item.text;
            size_t pos = 0;
            while (pos < text.size()) {
                size_t end = text.find(u' ', pos);
                end = end == std::u16string_view::npos ? text.size() : end + 1;
                std::u16string_view word = text.substr(pos, end - pos);
                pos = end;
                if (word == u" " && x == margin)
                    continue;
                std::u16string_view ink = word;
                while (!ink.empty() && ink.back() == u' ')
                    ink.remove_suffix(1);
                int w = MeasureText(m_dc, word).cx;
                int ink_w = MeasureText(m_dc, ink).cx;
                if (x + ink_w > width - margin && x > margin)
                    finish_line(0);
                if (word.front() == u' ' && x == margin) {
                    word.remove_prefix(1);
                    w = MeasureText(m_dc, word).cx;
                }
                if (word.empty())
                    continue;
                line.push_back(Box { RECT { x, 0, x + w, h }, i, std::u16string(word) });
                x += w;
                line_height = std::max(line_height, h);
            }
            break;
        }
        }
        SelectObject(m_dc, old);
    }
    if (!line.empty())
        finish_line(0);
    m_height = y + margin;
}

void HtmlLayout::paint(HDC dc, const HtmlDocument& document, int origin_y, COLORREF text_color,
                       const std::map<size_t, HBITMAP>& images) const
{
    const auto& items = document.items();
    for (const Box& box : m_boxes) {
        if (box.item >= items.size())
            continue;
        const HtmlItem& item = items[box.item];
        RECT r = box.rect;
        r.top += origin_y;
        r.bottom += origin_y;
        HGDIOBJ old = SelectObject(dc, font_for(item.style));
        COLORREF color = item.style.link >= 0 ? RGB(0, 0, 238) : item.style.has_color ? item.style.color : text_color;
        switch (item.kind) {
        case HtmlItem::Kind::Text:
            DrawTextIn(dc, box.text, r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_BOTTOM, color);
            break;
        case HtmlItem::Kind::Button:
            FillSolid(dc, r, kButtonFaceColor);
            FrameSolid(dc, r, kFrameColor);
            DrawTextIn(dc, box.text, r, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER, kWindowTextColor);
            break;
        case HtmlItem::Kind::Image: {
            auto it = images.find(box.item);
            if (it != images.end() && it->second) {
                HDC source = CreateCompatibleDC(dc);
                HGDIOBJ old_bitmap = SelectObject(source, it->second);
                BITMAP bm {};
                GetObjectW(it->second, sizeof bm, &bm);
                StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, bm.bmWidth,
                           bm.bmHeight, SRCCOPY);
                SelectObject(source, old_bitmap);
                DeleteDC(source);
            } else {
                FrameSolid(dc, r, kGrayTextColor);
            }
            break;
        }
        default:
            break;
        }
        SelectObject(dc, old);
    }
}

const HtmlLayout::Box* HtmlLayout::hit(int x, int y) const
{
    for (const Box& box : m_boxes) {
        if (x >= box.rect.left && x < box.rect.right && y >= box.rect.top && y < box.rect.bottom)
            return &box;
    }
    return nullptr;
}

}
