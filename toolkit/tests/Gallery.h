// Screens that a part's own test file adds to the gallery: each is made anew for every theme at
// both screen sizes, shot as gallery/<name>-<theme>-<width>x<height>.png and closed.
#pragma once

#include <toolkit/Form.h>
#include <toolkit/Theme.h>

#include <functional>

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
