// The native text editor, window classes "EDIT" and "CAPEDIT" (the same control, capitalising
// sentence starts). It keeps its text in an EditBuffer, lays lines out with EditLayout and
// paints into the DC passed as wParam of WM_PAINT (or its own paint DC), in the colours its
// parent answers to WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled).
#pragma once

#include "controls/EditBuffer.h"
#include "controls/EditLayout.h"

#include <windows.h>

namespace platform::controls {

class EditControl {
public:
    static void Register();
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK CapEditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    static bool IsEdit(HWND hwnd);

private:
    EditControl(HWND hwnd, bool capitalising);
    ~EditControl();
    static LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool capitalising);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    DWORD style() const;
    bool multi_line() const { return style() & ES_MULTILINE; }
    bool read_only() const { return style() & ES_READONLY; }
    bool wraps() const { return multi_line() && !(style() & ES_AUTOHSCROLL); }

    // Text changes made by the user or a message; notify the parent.
    void insert_typed(std::u16string text);
    // Replaces the selection by as much of `text` as the limit and, without automatic
    // scrolling, the field's size leave room for; EN_MAXTEXT when some was cut.
    void insert(std::u16string text, bool typing, bool can_undo);
    bool must_fit() const;
    int fitting_length(std::u16string_view text) const;
    void changed(bool truncated);
    // The parent of a child, the owner of any other window.
    HWND notify_target() const;
    void notify(WORD code);
    void copy_selection();
    void paste();
    void cut();
    void clear_selection();

    // Layout and geometry.
    void relayout();
    RECT format_rect() const;
    int line_height() const { return m_line_height; }
    int visible_lines() const;
    std::u16string display_text(int line) const;
    int text_width(std::u16string_view text) const;
    int line_x(int line) const; // left of the line's text in client coordinates, before scrolling
    POINT position_of(int char_index) const;
    int char_from_point(int x, int y) const;
    void scroll_to_caret();
    void update_scroll_bar();
    void on_vscroll(int code, int pos);

    void move_vertically(int lines, bool extend);
    void on_key(int key);
    bool on_dialog_key(int key);
    void on_char(char16_t c);
    void on_lbutton_down(int x, int y, bool dbl);
    void on_mouse_move(int x, int y);

    void paint(HDC dc);
    void select_font(HFONT font);

    HWND m_hwnd { nullptr };
    bool m_capitalising { false };
    bool m_upcase_enabled { true };
    bool m_upcase_all_words { false };
    EditBuffer m_buffer;
    EditLayout m_layout;
    HFONT m_font { nullptr };
    HDC m_measure_dc { nullptr };
    HGDIOBJ m_measure_old_font { nullptr };
    int m_line_height { 13 };
    int m_left_margin { 1 };
    int m_right_margin { 1 };
    bool m_custom_rect { false };
    RECT m_rect {};
    int m_scroll_x { 0 };
    int m_first_line { 0 };
    bool m_focused { false };
    bool m_modified { false };
    bool m_selecting { false };
    // Asked for its dialog code with a message: it sits in a dialog, whose default button and
    // tab order take Enter and Tab.
    bool m_dialog_mode { false };
    char16_t m_password_char { u'*' };
    DWORD m_input_mode { 0 };
};

}
