// Holds one font handle; a holder whose font could not be created holds none, and selecting it
// leaves the DC's current font in place.
#pragma once

#include <windows.h>

class Font {
public:
    explicit Font(const LOGFONTW& description);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Handle() const { return m_font; }

private:
    HFONT m_font { nullptr };
};
