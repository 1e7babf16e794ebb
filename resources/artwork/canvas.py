"""A small anti-aliased painter for the program's own icons and smileys.

Shapes are tests of a point; each pixel is sampled 4 x 4 times and the shape's colour is laid over
what is there in proportion to the samples inside it. Coordinates are in pixels, (0, 0) the top
left corner of the top left pixel.
"""
import math

SAMPLES = 4


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [[tuple(float(c) for c in background) for _ in range(width)] for _ in range(height)]

    def paint(self, inside, colour, bounds=None):
        x0, y0, x1, y1 = bounds or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits:
                    self._blend(x, y, colour, hits / (SAMPLES * SAMPLES))

    def _blend(self, x, y, colour, coverage):
        r, g, b = colour[:3]
        a = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * coverage
        dr, dg, db, da = self.pixels[y][x]
        da /= 255.0
        out = a + da * (1 - a)
        if out <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / out
        self.pixels[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), out * 255.0)

    # Shapes -----------------------------------------------------------------------------------

    def ellipse(self, cx, cy, rx, ry, colour):
        self.paint(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, colour,
                   (cx - rx, cy - ry, cx + rx, cy + ry))

    def circle(self, cx, cy, r, colour, outline=None, width=1.0):
        if outline:
            self.ellipse(cx, cy, r, r, outline)
            self.ellipse(cx, cy, r - width, r - width, colour)
        else:
            self.ellipse(cx, cy, r, r, colour)

    def ring(self, cx, cy, r, width, colour, start=0.0, end=360.0):
        """A circular band of the given width; angles in degrees, 0 to the right, growing clockwise."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return (start <= angle <= end) if start <= end else (angle >= start or angle <= end)
        self.paint(inside, colour, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            nx = min(max(x, x0 + radius), x1 - radius)
            ny = min(max(y, y0 + radius), y1 - radius)
            return math.hypot(x - nx, y - ny) <= radius
        self.paint(inside, colour, (x0, y0, x1, y1))

    def line(self, xa, ya, xb, yb, width, colour):
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy or 1e-9

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            return math.hypot(x - (xa + t * dx), y - (ya + t * dy)) <= width / 2
        pad = width
        self.paint(inside, colour, (min(xa, xb) - pad, min(ya, yb) - pad, max(xa, xb) + pad, max(ya, yb) + pad))

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                    hit = not hit
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint(inside, colour, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))

    def heart(self, cx, cy, size, colour):
        def inside(x, y):
            u = (x - cx) / size
            v = -(y - cy) / size
            return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
        self.paint(inside, colour, (cx - 1.3 * size, cy - 1.3 * size, cx + 1.3 * size, cy + 1.3 * size))

    def star(self, cx, cy, outer, inner, colour, points=5):
        corners = []
        for i in range(points * 2):
            r = outer if i % 2 == 0 else inner
            angle = math.radians(-90 + i * 180.0 / points)
            corners.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
        self.polygon(corners, colour)

    # Output -----------------------------------------------------------------------------------

    def rgba_rows(self):
        return [[tuple(int(round(min(255.0, max(0.0, c)))) for c in pixel) for pixel in row] for row in self.pixels]

    def rgb_rows_over(self, background):
        """The picture laid over an opaque background colour."""
        rows = []
        for row in self.pixels:
            out = []
            for r, g, b, a in row:
                a /= 255.0
                out.append(tuple(int(round(s * a + d * (1 - a))) for s, d in zip((r, g, b), background)) + (255,))
            rows.append(out)
        return rows
