#include "controls/EditLayout.h"

#include <algorithm>

namespace platform::controls {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

}

void EditLayout::layout(std::u16string_view text, int width, bool wrap, const Measure& measure)
{
    m_lines.clear();
    int n = static_cast<int>(text.size());
    int start = 0;
    for (;;) {
        int end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        int brk = 0;
        if (end < n)
            brk = (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1;
        // Wrap the paragraph [start, end).
        int line_start = start;
        while (wrap && width > 0 && line_start < end
               && measure(text.substr(line_start, end - line_start)) > width) {
            // Longest prefix that fits; at least one character.
            int fit = line_start + 1;
            int lo = line_start + 1;
            int hi = end;
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                if (measure(text.substr(line_start, mid - line_start)) <= width) {
                    fit = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            // Break after the last blank inside the fitting part; blanks after it hang.
            int cut = fit;
            int blank = -1;
            for (int i = fit; i > line_start; --i) {
                if (IsBlank(text[i - 1]) && (i == fit || !IsBlank(text[i]))) {
                    blank = i;
                    break;
                }
            }
            if (fit < end && IsBlank(text[fit])) {
                cut = fit;
                while (cut < end && IsBlank(text[cut]))
                    ++cut;
            } else if (blank > line_start) {
                cut = blank;
            }
            if (cut >= end)
                break;
            m_lines.push_back({ line_start, cut - line_start, 0 });
            line_start = cut;
        }
        m_lines.push_back({ line_start, end - line_start, brk });
        if (brk == 0)
            break;
        start = end + brk;
    }
}

int EditLayout::line_from_char(int position) const
{
    for (int i = 0; i < line_count(); ++i) {
        const EditLine& line = m_lines[i];
        int next = line.start + line.length + line.break_length;
        if (i + 1 == line_count() || position < next)
            return i;
    }
    return 0;
}

int EditLayout::line_index(int line) const
{
    if (line < 0 || line >= line_count())
        return -1;
    return m_lines[line].start;
}

int EditLayout::line_length(int line) const
{
    if (line < 0 || line >= line_count())
        return 0;
    return m_lines[line].length;
}

}
