#include "gdi/TextLayout.h"

#include <algorithm>

namespace platform::gdi {

namespace {

const std::u32string ellipsis = U"...";

bool is_space(char32_t c)
{
    return c == U' ' || c == U'\t';
}

}

TextLayout::TextLayout(TextRenderer& renderer, UINT format)
    : m_renderer(renderer)
    , m_format(format)
{
}

std::vector<TextLayout::Char> TextLayout::strip_prefixes(const std::u32string& text) const
{
    std::vector<Char> out;
    bool prefixes = !(m_format & DT_NOPREFIX);
    for (size_t i = 0; i < text.size(); ++i) {
        if (prefixes && text[i] == U'&') {
            // "&&" is a plain ampersand; "&x" underlines x; a final "&" shows nothing.
            if (i + 1 < text.size() && text[i + 1] == U'&') {
                out.push_back({ U'&', false });
                ++i;
            } else if (i + 1 < text.size()) {
                out.push_back({ text[i + 1], true });
                ++i;
            }
            continue;
        }
        out.push_back({ text[i], false });
    }
    return out;
}

TextLayout::Line TextLayout::make_line(const std::vector<Char>& chars, size_t begin, size_t end) const
{
    Line line;
    for (size_t i = begin; i < end; ++i) {
        if (chars[i].underline)
            line.underlined.push_back(line.text.size());
        line.text.push_back(chars[i].c);
    }
    line.width = m_renderer.width(line.text, m_format & DT_EXPANDTABS);
    return line;
}

TextLayout::Line TextLayout::ellipsised(const std::vector<Char>& chars, size_t begin, size_t end, int width) const
{
    Line whole = make_line(chars, begin, end);
    if (whole.width <= width)
        return whole;
    int dots = m_renderer.width(ellipsis);
    // Keep the longest start that leaves room for the dots.
    size_t keep = end;
    while (keep > begin) {
        --keep;
        Line prefix = make_line(chars, begin, keep);
        if (prefix.width + dots <= width)
            break;
    }
    Line line = make_line(chars, begin, keep);
    while (!line.text.empty() && is_space(line.text.back()))
        line.text.pop_back();
    line.text += ellipsis;
    line.width = m_renderer.width(line.text, m_format & DT_EXPANDTABS);
    return line;
}

std::vector<std::pair<size_t, size_t>> TextLayout::wrap(const std::vector<Char>& p, int width) const
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = 0;
    while (start < p.size()) {
        // Greedy: take words while they fit; a word wider than the line stands alone.
        size_t fit = start;
        while (fit < p.size()) {
            size_t word_end = fit;
            while (word_end < p.size() && is_space(p[word_end].c))
                ++word_end;
            while (word_end < p.size() && !is_space(p[word_end].c))
                ++word_end;
            if (fit > start && make_line(p, start, word_end).width > width)
                break;
            fit = word_end;
        }
        size_t end = fit;
        while (end > start && is_space(p[end - 1].c))
            --end;
        // An edit control breaks a word too long for the line after the last character that fits.
        if ((m_format & DT_EDITCONTROL) && end - start > 1 && make_line(p, start, end).width > width) {
            size_t cut = end - 1;
            while (cut > start + 1 && make_line(p, start, cut).width > width)
                --cut;
            end = fit = cut;
        }
        out.emplace_back(start, end);
        start = fit;
        // The spaces at a break belong to neither line.
        while (start < p.size() && is_space(p[start].c))
            ++start;
    }
    if (out.empty())
        out.emplace_back(0, 0);
    return out;
}

void TextLayout::layout(const WCHAR* text, int count, const RECT& rect)
{
    m_lines.clear();
    std::vector<Char> chars = strip_prefixes(CodePoints(text, count));
    int width = std::max(0, static_cast<int>(rect.right - rect.left));
    bool ellipsis_wanted = (m_format & DT_END_ELLIPSIS) && !(m_format & DT_CALCRECT);
    if (m_format & DT_SINGLELINE) {
        // Line breaks do not break a single line, nor are they drawn.
        std::vector<Char> flat;
        for (const Char& c : chars)
            if (c.c != U'\r' && c.c != U'\n')
                flat.push_back(c);
        m_lines.push_back(ellipsis_wanted ? ellipsised(flat, 0, flat.size(), width) : make_line(flat, 0, flat.size()));
        return;
    }
    // Paragraphs end at CR LF, LF or CR; lines remember where they start so the last visible
    // one can take the rest of the text.
    std::vector<Char> joined;
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t paragraph_start = 0;
    auto end_paragraph = [&](size_t end) {
        if (m_format & DT_WORDBREAK) {
            std::vector<Char> p(joined.begin() + static_cast<ptrdiff_t>(paragraph_start), joined.begin() + static_cast<ptrdiff_t>(end));
            for (auto [b, e] : wrap(p, width))
                ranges.emplace_back(paragraph_start + b, paragraph_start + e);
        } else
            ranges.emplace_back(paragraph_start, end);
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].c == U'\r' || chars[i].c == U'\n') {
            if (chars[i].c == U'\r' && i + 1 < chars.size() && chars[i + 1].c == U'\n')
                ++i;
            end_paragraph(joined.size());
            joined.push_back({ U' ', false });
            paragraph_start = joined.size();
            continue;
        }
        joined.push_back(chars[i]);
    }
    end_paragraph(joined.size());
    for (auto [b, e] : ranges)
        m_lines.push_back(make_line(joined, b, e));
    if (!ellipsis_wanted)
        return;
    int height = std::max(0, static_cast<int>(rect.bottom - rect.top));
    size_t visible = std::max<size_t>(1, static_cast<size_t>(height / std::max(1, m_renderer.line_height())));
    if ((m_format & DT_WORDBREAK) && m_lines.size() > visible) {
        // The last line that fits takes the rest of the text and ends in the dots.
        size_t from = ranges[visible - 1].first;
        Line last = ellipsised(joined, from, joined.size(), width);
        if (last.text.size() < ellipsis.size() || last.text.compare(last.text.size() - 3, 3, ellipsis) != 0) {
            // The rest fits only because a line break was flattened: the dots still say more follows.
            last = make_line(joined, from, ranges[visible - 1].second);
            last.text += ellipsis;
            last.width = m_renderer.width(last.text, m_format & DT_EXPANDTABS);
            if (last.width > width) {
                std::vector<Char> cs;
                for (char32_t c : last.text)
                    cs.push_back({ c, false });
                last = ellipsised(cs, 0, cs.size() - 3, width);
            }
        }
        m_lines.resize(visible);
        m_lines.back() = std::move(last);
    }
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].width > width) {
            auto [b, e] = ranges[i];
            m_lines[i] = ellipsised(joined, b, e, width);
        }
}

int TextLayout::width() const
{
    int w = 0;
    for (const Line& l : m_lines)
        w = std::max(w, l.width);
    return w;
}

int TextLayout::height() const
{
    return static_cast<int>(m_lines.size()) * m_renderer.line_height();
}

int TextLayout::draw(DeviceContext& dc, RECT& rect)
{
    int line_height = m_renderer.line_height();
    int total = height();
    if (m_format & DT_CALCRECT) {
        rect.right = rect.left + width();
        rect.bottom = rect.top + total;
        return total;
    }
    int top = rect.top;
    if (m_format & DT_SINGLELINE) {
        if (m_format & DT_BOTTOM)
            top = rect.bottom - total;
        else if (m_format & DT_VCENTER)
            top = rect.top + (rect.bottom - rect.top - total) / 2;
    }
    std::optional<RECT> limit;
    if (!(m_format & DT_NOCLIP))
        limit = dc.to_target(rect);
    int y = top;
    for (const Line& line : m_lines) {
        int x = rect.left;
        if (m_format & DT_CENTER)
            x = rect.left + (rect.right - rect.left - line.width) / 2;
        else if (m_format & DT_RIGHT)
            x = rect.right - line.width;
        POINT p = dc.to_target(x, y);
        m_renderer.draw(p.x, p.y, line.text, limit, line.underlined, nullptr, m_format & DT_EXPANDTABS);
        y += line_height;
    }
    if ((m_format & DT_SINGLELINE) && (m_format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect.top + total;
    return total;
}

}
