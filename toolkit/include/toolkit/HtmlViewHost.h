// A focusable child that holds the platform's HTML viewer. The viewer is disabled, so the host
// keeps the keyboard focus and Tab, Up and Down move between the form's controls instead of
// scrolling the page.
#pragma once

#include "toolkit/Window.h"

class HtmlViewHost : public Window {
public:
    explicit HtmlViewHost(HWND parent);
    ~HtmlViewHost() override;

    HWND viewer() const { return m_viewer; }

protected:
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

private:
    HWND m_viewer { nullptr };
};
