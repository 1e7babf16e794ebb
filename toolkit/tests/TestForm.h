// A form for tests: paints its background as the toolkit's screens do, tells when it is gone, and
// lets a test place children and read its metrics.
#pragma once

#include <toolkit/Form.h>
#include <toolkit/ThemeManager.h>

#include <common/PaintDC.h>

class TestForm : public Form {
public:
    explicit TestForm(HWND owner, bool* deleted = nullptr)
        : Form(u"Test form", owner)
        , m_deleted(deleted)
    {
    }
    ~TestForm() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

    using Form::contentSpec;
    using Form::gap;
    using Form::layout;
    using Form::margin;
    using Form::rowHeight;

    // A child of the form at a place of the layout.
    HWND AddChild(const LayoutSpec& spec, LPCWSTR className = u"EDIT", DWORD style = WS_TABSTOP)
    {
        HWND child = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd(), nullptr,
                                     nullptr, nullptr);
        layout->Place(child, spec);
        return child;
    }

protected:
    LRESULT OnPaint(HWND window) override
    {
        PaintDC paint(window);
        RECT client {};
        GetClientRect(window, &client);
        GetThemeManager()->CurrentTheme()->FillBackground(paint.Handle(), client);
        return 0;
    }

private:
    bool* m_deleted { nullptr };
};

// A spec of four plain edges.
inline LayoutSpec Spec(int left, int top, int right, int bottom)
{
    LayoutSpec spec;
    spec.left = left;
    spec.top = top;
    spec.right = right;
    spec.bottom = bottom;
    return spec;
}

// A window's rectangle on the screen.
inline RECT WindowRect(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}
