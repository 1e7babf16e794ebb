// The standard scroll bar of a window: its information (range, page, position), its layout in
// the window's frame, its drawing and the stylus tracking that turns taps into WM_VSCROLL codes.
#pragma once

#include "gdi/Region.h"
#include "gdi/Surface.h"

#include <win/types.h>
#include <win/user.h>

#include <vector>

namespace platform::user {

class ScrollBar {
public:
    explicit ScrollBar(bool vertical) : m_vertical(vertical) { }

    // Applies the fields the mask names; the position is kept within [min, max - page + 1].
    void set_info(const SCROLLINFO& info);
    void get_info(SCROLLINFO& info) const;
    int position() const { return m_pos; }
    int set_position(int pos);
    // A bar is needed while the range exceeds the page.
    bool needed() const;

    enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };
    // `length` is the bar's extent along its axis and `width` its thickness, both in pixels.
    Part hit(int along, int length, int width) const;

    // Stylus tracking. Each call returns the scroll codes to send, in order (LOWORD of wParam),
    // with the thumb position for SB_THUMBTRACK/SB_THUMBPOSITION in `track_pos`.
    struct Code {
        int code;
        int pos;
    };
    std::vector<Code> press(int along, int length, int width);
    std::vector<Code> drag(int along, int length, int width);
    std::vector<Code> release(int along, int length, int width);
    bool tracking() const { return m_tracking != Part::None; }

    void draw(const gdi::Surface& surface, const RECT& bar, const gdi::Region& clip) const;

private:
    struct Layout {
        int arrow { 0 };
        int thumb_start { 0 };
        int thumb_length { 0 };
        int track_start { 0 };
        int track_length { 0 };
    };
    Layout layout(int length, int width) const;
    int position_for_thumb(int thumb_start, const Layout& l) const;
    int max_position() const;

    bool m_vertical { true };
    int m_min { 0 };
    int m_max { 0 };
    UINT m_page { 0 };
    int m_pos { 0 };
    int m_track_pos { 0 };
    Part m_tracking { Part::None };
    int m_grab_offset { 0 };
};

}
