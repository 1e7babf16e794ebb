// Screens that a part's own test file adds to the gallery: each is made anew for every theme at
// both screen sizes, shot as gallery/<name>-<theme>-<width>x<height>.png and closed.
#pragma once

#include <toolkit/Form.h>
#include <toolkit/Theme.h>

#include <functional>
#include <memory>
#include <vector>

struct GalleryScreen {
    const char* name;
    // Makes the form filling the work area (FitToWorkArea); may name the control to focus.
    std::function<Form*(HWND& focus)> make;
    // The colour of the form's top-left pixel in the theme.
    std::function<COLORREF(const Theme&)> corner;
};

// Called from a static initialiser of a test file: `const bool added = AddGalleryScreen({...});`.
bool AddGalleryScreen(GalleryScreen screen);
void FitToWorkArea(Form& form);

// A gallery form that stacks controls down the work area, each across its width inside the margin,
// and keeps them for as long as it lives.
class StackedScreen : public Form {
public:
    StackedScreen();

    // Places the control below the last one, `lines` form rows tall, and keeps it.
    template <typename Control>
    Control* Add(std::unique_ptr<Control> control, int lines = 1)
    {
        Control* kept = control.get();
        Stack({ kept }, lines);
        m_parts.push_back(std::move(control));
        return kept;
    }
    // Places the controls side by side on one row below the last, and keeps them.
    template <typename Control>
    std::vector<Control*> AddSideBySide(std::vector<std::unique_ptr<Control>> controls)
    {
        std::vector<Control*> kept;
        std::vector<Window*> placed;
        for (auto& control : controls) {
            kept.push_back(control.get());
            placed.push_back(control.get());
        }
        Stack(placed, 1);
        for (auto& control : controls)
            m_parts.push_back(std::move(control));
        return kept;
    }
    // The rest of the work area, for a control that fills it.
    template <typename Control>
    Control* AddFilling(std::unique_ptr<Control> control)
    {
        Control* kept = control.get();
        LayoutSpec spec;
        spec.left = margin;
        spec.top = m_next;
        spec.right = -margin;
        spec.bottom = -margin;
        layout->Place(kept->hwnd(), spec);
        m_parts.push_back(std::move(control));
        return kept;
    }
    // Leaves half a row of space before the next control.
    void Space() { m_next += rowHeight / 2; }

protected:
    // The theme's background, as the toolkit's screens paint theirs.
    LRESULT OnPaint(HWND window) override;

private:
    void Stack(const std::vector<Window*>& controls, int lines);

    int m_next { 0 };
    std::vector<std::unique_ptr<Window>> m_parts;
};
