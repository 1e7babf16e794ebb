// The text of an edit control: the characters, the selection with its caret end, the length
// limit and one level of undo (an undo of an undo redoes, as on the platform).
#pragma once

#include <string>
#include <string_view>

namespace platform::controls {

class EditBuffer {
public:
    const std::u16string& text() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }
    int anchor() const { return m_anchor; }
    int caret() const { return m_caret; }
    int selection_start() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    int selection_end() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool has_selection() const { return m_anchor != m_caret; }
    std::u16string selected_text() const;

    // The most characters the user may enter; the control works out what EM_LIMITTEXT means.
    void set_limit(int limit);
    int limit() const { return m_limit; }

    // Replaces the whole text (WM_SETTEXT): caret at 0, undo forgotten. Text beyond the limit
    // is kept, as the platform does for text set by the program.
    void set_text(std::u16string_view text);
    // EM_SETSEL: start -1 removes the selection (caret stays); end -1 means the end of the text.
    void set_selection(int start, int end);
    void move_caret(int position, bool extend);

    // Replaces the selection by `text`, cut to what the limit leaves room for. Returns false
    // when nothing changed (empty selection and nothing insertable).
    bool replace_selection(std::u16string_view text, bool can_undo);
    // Typing: consecutive characters form one undo step.
    bool type(std::u16string_view text);
    bool delete_backward();
    bool delete_forward();

    bool can_undo() const { return m_undo.valid; }
    bool undo();
    void forget_undo() { m_undo = { }; }

    // Word boundaries around a position, for double taps and Ctrl+arrows.
    int word_start(int position) const;
    int word_end(int position) const;
    int previous_word(int position) const;
    int next_word(int position) const;

    // The phone's limit of a new field.
    static constexpr int default_limit = 30000;

private:
    struct UndoStep {
        bool valid { false };
        int position { 0 };
        std::u16string removed;
        std::u16string inserted;
        bool typing { false };
    };

    bool replace(int start, int end, std::u16string_view text, bool can_undo, bool typing);
    int clamp(int position) const;

    std::u16string m_text;
    int m_anchor { 0 };
    int m_caret { 0 };
    int m_limit { default_limit };
    UndoStep m_undo;
};

}
