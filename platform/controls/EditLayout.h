// Splits an edit control's text into display lines: hard breaks at "\r\n" (or a lone "\n"),
// and, when wrapping, soft breaks after the last blank that fits the width (a word wider
// than the line is cut). Widths come from a measuring callback so the layout needs no DC.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace platform::controls {

struct EditLine {
    int start { 0 };
    int length { 0 };      // characters shown, without the break
    int break_length { 0 }; // 2 for "\r\n", 1 for "\n", 0 for a soft break or the last line
};

class EditLayout {
public:
    using Measure = std::function<int(std::u16string_view)>;

    // `width` <= 0 or `wrap` false: only hard breaks.
    void layout(std::u16string_view text, int width, bool wrap, const Measure& measure);
    // A single-line field: everything on one line, breaks shown as characters.
    void single_line(int length) { m_lines.assign(1, EditLine { 0, length, 0 }); }

    const std::vector<EditLine>& lines() const { return m_lines; }
    int line_count() const { return static_cast<int>(m_lines.size()); }
    // The line holding a character position; a position at a soft break belongs to the next.
    int line_from_char(int position) const;
    int line_index(int line) const;
    int line_length(int line) const;

private:
    std::vector<EditLine> m_lines { EditLine { } };
};

}
