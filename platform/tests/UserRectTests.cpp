// Rectangle arithmetic: exclusive right and bottom edges, empty results as all zeros.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult Same(const RECT& got, const RECT& want)
{
    if (EqualRect(&got, &want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << got.left << ", " << got.top << ", " << got.right << ", "
                                         << got.bottom << "}";
}

TEST(UserRect, PointsOnTheFarEdgesAreOutside)
{
    const RECT rect { 10, 20, 30, 40 };
    struct Case {
        POINT point;
        bool inside;
    };
    const Case cases[] = { { { 10, 20 }, true }, { { 29, 39 }, true }, { { 30, 25 }, false },
                           { { 15, 40 }, false }, { { 9, 25 }, false }, { { 15, 19 }, false } };
    for (const Case& c : cases)
        EXPECT_EQ(PtInRect(&rect, c.point) != 0, c.inside) << c.point.x << "," << c.point.y;
    const RECT empty { 5, 5, 5, 9 };
    EXPECT_FALSE(PtInRect(&empty, POINT { 5, 6 }));
    EXPECT_FALSE(PtInRect(nullptr, POINT { 0, 0 }));
}

TEST(UserRect, IntersectionAndUnion)
{
    struct Case {
        RECT a, b, intersection, unionOf;
        bool meet;
    };
    const Case cases[] = {
        { { 0, 0, 10, 10 }, { 5, 5, 20, 20 }, { 5, 5, 10, 10 }, { 0, 0, 20, 20 }, true },
        { { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, { 0, 0, 0, 0 }, { 0, 0, 20, 10 }, false }, // touching edges
        { { 0, 0, 0, 0 }, { 3, 4, 5, 6 }, { 0, 0, 0, 0 }, { 3, 4, 5, 6 }, false },       // an empty one adds nothing
    };
    for (const Case& c : cases) {
        RECT out { 9, 9, 9, 9 };
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b) != 0, c.meet);
        EXPECT_TRUE(Same(out, c.intersection));
        UnionRect(&out, &c.a, &c.b);
        EXPECT_TRUE(Same(out, c.unionOf));
    }
}

TEST(UserRect, MovingAndGrowing)
{
    RECT rect {};
    SetRect(&rect, 10, 10, 20, 30);
    InflateRect(&rect, 2, -3);
    EXPECT_TRUE(Same(rect, { 8, 13, 22, 27 }));
    OffsetRect(&rect, -8, 7);
    EXPECT_TRUE(Same(rect, { 0, 20, 14, 34 }));
    InflateRect(&rect, -7, 0);
    EXPECT_TRUE(IsRectEmpty(&rect));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

}
