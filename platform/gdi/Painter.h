// Draws the pen-and-brush shapes of a DC in the platform's pixel rules: figures cover their
// bounding rectangle less its right and bottom edges, lines leave out their end point, a pen
// wider than one pixel is centred on the outline (the extra pixel going right and down).
#pragma once

#include "gdi/DeviceContext.h"

#include <win/gdi.h>

#include <optional>
#include <utility>

namespace platform::gdi {

class Painter {
public:
    explicit Painter(DeviceContext& dc)
        : m_dc(dc)
    {
    }

    // Coordinates are logical.
    void fill_rect(const RECT& rect, const Brush& brush);
    void rectangle(const RECT& rect);
    void ellipse(const RECT& rect);
    void round_rect(const RECT& rect, int corner_width, int corner_height);
    void polygon(const POINT* points, int count);
    void polyline(const POINT* points, int count);
    void line_to(int x, int y);
    void focus_rect(const RECT& rect);

private:
    using Span = std::optional<std::pair<int, int>>;
    enum class Shape { Ellipse, RoundRect };

    // A line in target coordinates, end point left out.
    void line(POINT a, POINT b, const Pen& pen, int& dash_phase);
    void stamp(int x, int y, const Pen& pen);
    void outline_path(const POINT* target_points, int count, bool closed);
    // One figure: a brush-filled inside and a pen ring around it.
    void figure(const RECT& target_rect, Shape shape, int corner_width, int corner_height);
    static Span shape_span(Shape shape, const RECT& box, int corner_width, int corner_height, int y);

    DeviceContext& m_dc;
};

}
