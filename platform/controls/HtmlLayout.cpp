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

namespace {

// The item that ends the structure starting at `start` (a table's or a cell's end mark).
size_t matching_end(const std::vector<HtmlItem>& items, size_t start, size_t limit)
{
    HtmlItem::Kind open = items[start].kind;
    HtmlItem::Kind close = open == HtmlItem::Kind::TableStart ? HtmlItem::Kind::TableEnd : HtmlItem::Kind::CellEnd;
    int depth = 0;
    for (size_t k = start; k < limit; ++k) {
        if (items[k].kind == open)
            ++depth;
        else if (items[k].kind == close && --depth == 0)
            return k;
    }
    return limit;
}

void offset(std::vector<HtmlLayout::Box>& boxes, int dx, int dy)
{
    for (auto& b : boxes) {
        b.rect.left += dx;
        b.rect.right += dx;
        b.rect.top += dy;
        b.rect.bottom += dy;
    }
}

}

void HtmlLayout::layout(const HtmlDocument& document, int width)
{
    m_boxes.clear();
    width = std::max(width, 1);
    int margin = shell::Scaled(2);
    Extent used = flow(document, 0, document.items().size(), margin, margin, std::max(1, width - 2 * margin), m_boxes);
    m_height = margin + used.height + margin;
}

HtmlLayout::Extent HtmlLayout::flow(const HtmlDocument& document, size_t begin, size_t end, int left, int top,
                                    int width, std::vector<Box>& out)
{
    int right = left + width;
    int y = top;
    int widest = 0;
    std::vector<Box> line;
    int line_height = 0;
    int x = left;
    int align = 0;
    auto finish_line = [&](int min_height) {
        int h = std::max(line_height, min_height);
        int used = left;
        for (const Box& b : line)
            used = std::max<int>(used, b.rect.right);
        widest = std::max(widest, used - left);
        int shift = 0;
        if (align == 1)
            shift = std::max(0, (right - used) / 2);
        else if (align == 2)
            shift = std::max(0, right - used);
        for (Box& b : line) {
            int bh = b.rect.bottom - b.rect.top;
            b.rect.left += shift;
            b.rect.right += shift;
            b.rect.top = y + h - bh;
            b.rect.bottom = y + h;
            out.push_back(std::move(b));
        }
        line.clear();
        y += h;
        x = left;
        line_height = 0;
    };
    const auto& items = document.items();
    for (size_t i = begin; i < end; ++i) {
        const HtmlItem& item = items[i];
        if (item.kind == HtmlItem::Kind::TableStart) {
            if (!line.empty())
                finish_line(0);
            size_t finish = matching_end(items, i, end);
            Extent t = table(document, i, finish, left, y, width, out);
            widest = std::max(widest, t.width);
            y += t.height;
            i = finish;
            continue;
        }
        if (item.kind != HtmlItem::Kind::Text && item.kind != HtmlItem::Kind::LineBreak
            && item.kind != HtmlItem::Kind::ParagraphBreak && item.kind != HtmlItem::Kind::Image
            && item.kind != HtmlItem::Kind::Button)
            continue; // a row or cell mark out of place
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
                if (item.block.width > 0)
                    size.cx = item.block.width_percent ? std::max(1, width * std::min(item.block.width, 100) / 100)
                                                       : shell::Scaled(item.block.width);
            }
            if (x + size.cx > right && !line.empty())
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
                size_t word_end = text.find(u' ', pos);
                word_end = word_end == std::u16string_view::npos ? text.size() : word_end + 1;
                std::u16string_view word = text.substr(pos, word_end - pos);
                pos = word_end;
                if (word == u" " && x == left)
                    continue;
                std::u16string_view ink = word;
                while (!ink.empty() && ink.back() == u' ')
                    ink.remove_suffix(1);
                int w = MeasureText(m_dc, word).cx;
                int ink_w = MeasureText(m_dc, ink).cx;
                if (x + ink_w > right && x > left)
                    finish_line(0);
                if (word.front() == u' ' && x == left) {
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
        default:
            break;
        }
        SelectObject(m_dc, old);
    }
    if (!line.empty())
        finish_line(0);
    return Extent { widest, y - top };
}

HtmlLayout::Extent HtmlLayout::table(const HtmlDocument& document, size_t start, size_t finish, int left, int top,
                                     int width, std::vector<Box>& out)
{
    const auto& items = document.items();
    const HtmlBlock& spec = items[start].block;
    struct Cell {
        size_t start { 0 }; // its start mark; content follows up to its end mark
        size_t end { 0 };
    };
    std::vector<std::vector<Cell>> rows;
    for (size_t k = start + 1; k < finish; ++k) {
        if (items[k].kind == HtmlItem::Kind::RowStart) {
            rows.emplace_back();
        } else if (items[k].kind == HtmlItem::Kind::CellStart) {
            if (rows.empty())
                rows.emplace_back();
            size_t end = matching_end(items, k, finish);
            rows.back().push_back({ k, end });
            k = end;
        }
    }
    size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    HGDIOBJ old = SelectObject(m_dc, font_for(items[start].style));
    int em = LineHeight(m_dc);
    SelectObject(m_dc, old);
    int margin_top = std::max(0, spec.margin_top) * em / 100;
    int margin_bottom = std::max(0, spec.margin_bottom) * em / 100;
    if (columns == 0)
        return Extent { 0, margin_top + margin_bottom };

    int spacing = shell::Scaled(std::min(spec.spacing, 100));
    int padding = shell::Scaled(std::min(spec.padding, 100));
    int border = spec.border > 0 ? 1 : 0;
    int gaps = spacing * static_cast<int>(columns + 1) + 2 * border;
    // Each column's natural width: its widest cell laid out without wrapping, with its padding.
    std::vector<int> natural(columns, 0);
    std::vector<int> asked(columns, -1);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) {
            std::vector<Box> scratch;
            Extent e = flow(document, row[c].start + 1, row[c].end, 0, 0, 1 << 20, scratch);
            natural[c] = std::max(natural[c], e.width + 2 * padding);
            const HtmlBlock& cell = items[row[c].start].block;
            if (asked[c] < 0 && cell.width > 0)
                asked[c] = cell.width_percent ? -2 - std::min(cell.width, 100) : shell::Scaled(cell.width);
        }
    int natural_total = gaps;
    for (int n : natural)
        natural_total += n;
    int table_width = std::min(width, natural_total);
    if (spec.width > 0)
        table_width = std::min(width, spec.width_percent ? width * std::min(spec.width, 100) / 100 : shell::Scaled(spec.width));
    table_width = std::max(table_width, gaps + static_cast<int>(columns));
    int inner = table_width - gaps;
    // Columns given a width keep it; the others share what is left by their natural widths.
    std::vector<int> widths(columns, 0);
    int fixed = 0, free_natural = 0;
    for (size_t c = 0; c < columns; ++c) {
        if (asked[c] <= -2)
            widths[c] = inner * (-2 - asked[c]) / 100;
        else if (asked[c] >= 0)
            widths[c] = asked[c];
        if (asked[c] == -1)
            free_natural += std::max(1, natural[c]);
        else
            fixed += widths[c];
    }
    if (fixed > inner) {
        for (size_t c = 0; c < columns; ++c)
            if (asked[c] != -1)
                widths[c] = widths[c] * inner / std::max(1, fixed);
        fixed = inner;
    }
    int rest = inner - fixed;
    for (size_t c = 0; c < columns; ++c)
        if (asked[c] == -1)
            widths[c] = free_natural > 0 ? rest * std::max(1, natural[c]) / free_natural : 0;
    for (int& w : widths)
        w = std::max(w, 1);

    int table_left = left;
    if (spec.align == 1)
        table_left = left + std::max(0, (width - table_width) / 2);
    else if (spec.align == 2)
        table_left = left + std::max(0, width - table_width);
    std::vector<Box> inside;
    int y = margin_top + border + spacing;
    for (const auto& row : rows) {
        struct Placed {
            std::vector<Box> boxes;
            int height { 0 };
            int x { 0 };
            int width { 0 };
            size_t start { 0 };
        };
        std::vector<Placed> placed;
        int row_height = 0;
        int x = table_left + border + spacing;
        for (size_t c = 0; c < row.size(); ++c) {
            Placed p;
            p.x = x;
            p.width = widths[c];
            p.start = row[c].start;
            Extent e = flow(document, row[c].start + 1, row[c].end, x + padding, 0, std::max(1, widths[c] - 2 * padding),
                            p.boxes);
            p.height = e.height + 2 * padding;
            row_height = std::max(row_height, p.height);
            placed.push_back(std::move(p));
            x += widths[c] + spacing;
        }
        for (Placed& p : placed) {
            const HtmlBlock& cell = items[p.start].block;
            int shift = cell.valign == 0 ? 0 : cell.valign == 2 ? row_height - p.height : (row_height - p.height) / 2;
            if (cell.has_background || border)
                inside.push_back(Box { RECT { p.x, top + y, p.x + p.width, top + y + row_height }, p.start, {}, true, border > 0 });
            offset(p.boxes, 0, top + y + padding + shift);
            inside.insert(inside.end(), p.boxes.begin(), p.boxes.end());
        }
        y += row_height + spacing;
    }
    int bottom = y + border;
    if (spec.has_background || border)
        out.push_back(Box { RECT { table_left, top + margin_top, table_left + table_width, top + bottom }, start, {}, true,
                            border > 0 });
    out.insert(out.end(), inside.begin(), inside.end());
    return Extent { table_left - left + table_width, bottom + margin_bottom };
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
        case HtmlItem::Kind::TableStart:
        case HtmlItem::Kind::CellStart:
            if (box.background && item.block.has_background)
                FillSolid(dc, r, item.block.background);
            if (box.frame)
                FrameSolid(dc, r, kFrameColor);
            break;
        default:
            break;
        }
        SelectObject(dc, old);
    }
}

const HtmlLayout::Box* HtmlLayout::hit(int x, int y) const
{
    for (const Box& box : m_boxes) {
        if (box.background)
            continue;
        if (x >= box.rect.left && x < box.rect.right && y >= box.rect.top && y < box.rect.bottom)
            return &box;
    }
    return nullptr;
}

}
