// The platform's text editor in a toolkit window: a cue text while the field is empty, a themed
// background and border, Tab and the arrows at the text's ends moving to the neighbouring
// controls, and control and private-use characters kept out of typed, set and pasted text.
#pragma once

#include "toolkit/Window.h"

#include <api/Types.h>

#include <string>

class EditControl : public Window {
public:
    // A native "EDIT" with the given style bits on top of a visible tab-stop child.
    EditControl(HWND parent, DWORD style, const char* cueText, bool cueWhenFocused);
    // The auto-capitalising editor of keypad phones, multi-line, without a border.
    static EditControl* ConstructCapEdit(HWND parent, const char* cueText);
    ~EditControl() override;

    // Shown as "<text>" while the field is empty; empty or null shows none.
    void SetCueText(const char* text);
    void SetCueText(const WCHAR* text);
    const std::u16string& CueText() const { return m_cueText; }

    void AllowSpecialCharacters(bool allow) { m_allowSpecialCharacters = allow; }

protected:
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;

private:
    struct CapEditTag { };
    EditControl(HWND parent, const char* cueText, CapEditTag);
    void Bind();
    LRESULT Native(UINT message, WPARAM wParam, LPARAM lParam) const;
    DWORD Caret() const;
    LRESULT OnKeyDown(UINT key, LPARAM lParam);
    void CleanClipboard() const;

    static LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Subscription* m_refreshSubscription { nullptr };
    bool m_allowSpecialCharacters { false };
    bool m_cueWhenFocused { false };
    bool m_drawBorder { true };
    std::u16string m_cueText;
};

// "GUIRefresh": gives the window (the context) the current normal font and repaints it.
intptr_t RefreshControlFont(void* window, void* parameter);
