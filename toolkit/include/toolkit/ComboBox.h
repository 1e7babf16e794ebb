// The platform's drop-down list, fitted to the toolkit's keyboard navigation: closed, the arrow
// keys and Tab move the focus between the form's controls; dropped, Up and Down move in the list.
#pragma once

#include "toolkit/Window.h"

class ComboBox : public Window {
public:
    explicit ComboBox(HWND parent);
    ~ComboBox() override;

    // Selects the first entry that begins with the text (case-insensitive), else the first entry.
    void SelectString(const WCHAR* text);
    int GetSelection() const;

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(UINT key, LPARAM keyData);
};
