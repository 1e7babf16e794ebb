#include "gdi/Region.h"

#include <gtest/gtest.h>

using platform::gdi::Region;

namespace {

int area(const Region& region)
{
    int total = 0;
    for (const RECT& r : region.rects())
        total += (r.right - r.left) * (r.bottom - r.top);
    return total;
}

struct RegionCase {
    const char* name;
    RECT a;
    RECT b;
    int union_area;
    int difference_area;
    int intersection_area;
};

class RegionOps : public testing::TestWithParam<RegionCase> { };

TEST_P(RegionOps, CoverTheExpectedPixels)
{
    const auto& c = GetParam();
    Region u(c.a);
    u.unite(c.b);
    EXPECT_EQ(area(u), c.union_area);
    Region d(c.a);
    d.subtract(c.b);
    EXPECT_EQ(area(d), c.difference_area);
    Region i(c.a);
    i.intersect(c.b);
    EXPECT_EQ(area(i), c.intersection_area);
    // Every pixel of a lies in exactly one of (a - b) and (a & b).
    for (int y = c.a.top; y < c.a.bottom; ++y)
        for (int x = c.a.left; x < c.a.right; ++x)
            ASSERT_NE(d.contains(x, y), i.contains(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionOps,
    testing::Values(RegionCase { "disjoint", { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, 200, 100, 0 },
                    RegionCase { "overlap", { 0, 0, 10, 10 }, { 5, 5, 15, 15 }, 175, 75, 25 },
                    RegionCase { "inside", { 0, 0, 10, 10 }, { 2, 2, 4, 4 }, 100, 96, 4 },
                    RegionCase { "covers", { 2, 2, 4, 4 }, { 0, 0, 10, 10 }, 100, 0, 4 },
                    RegionCase { "empty_b", { 0, 0, 10, 10 }, { 5, 5, 5, 9 }, 100, 100, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Region, RepeatedInvalidationOfRowsStaysCompact)
{
    Region r;
    for (int y = 0; y < 100; ++y)
        r.unite(RECT { 0, y, 240, y + 1 });
    EXPECT_EQ(r.rects().size(), 1u);
    EXPECT_TRUE(r == Region(RECT { 0, 0, 240, 100 }));
}

}
