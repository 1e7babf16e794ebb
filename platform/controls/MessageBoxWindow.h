// The window MessageBoxW shows: caption, icon, text with line breaks and a row of buttons,
// answered by stylus or keys (Enter: the default button, Escape: Cancel or No where there is
// one, Left/Right/Tab: the next button).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::controls {

class MessageBoxWindow {
public:
    MessageBoxWindow(std::u16string text, std::u16string caption, UINT type);

    // Shows the box over `owner` and runs the modal loop until it is answered.
    int run(HWND owner);

    // The box being shown by this thread's innermost MessageBoxW, or null.
    static MessageBoxWindow* Current();
    // The answer this thread's boxes give without showing, where they have it; 0 for none.
    static void AnswerAtOnce(int result);
    HWND hwnd() const { return m_hwnd; }
    const std::u16string& text() const { return m_text; }
    const std::u16string& caption() const { return m_caption; }
    const std::vector<int>& buttons() const { return m_buttons; }
    RECT button_rect(size_t index) const; // client coordinates
    // Answers the box as if the button were pressed; false when it has no such button.
    bool answer(int result);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static void Register();
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void layout();
    void paint(HDC dc);
    // Soft keys of its own for its first two buttons, over those of the window it keeps from input.
    void make_soft_keys();
    int cancel_result() const;

    std::u16string m_text;
    std::u16string m_caption;
    UINT m_type { 0 };
    std::vector<int> m_buttons;
    size_t m_default { 0 };
    HWND m_hwnd { nullptr };
    HWND m_bar { nullptr };
    int m_result { 0 };
    bool m_done { false };
    int m_width { 0 };
    int m_caption_height { 0 };
    int m_text_height { 0 };
    int m_button_height { 0 };
    int m_icon_size { 0 };
    int m_pressed { -1 };
    MessageBoxWindow* m_outer { nullptr };
};

}
