// Rectangle arithmetic. Every call refuses a null rectangle; an intersection or union that is
// empty comes out as the all-zero rectangle.
#include <windows.h>

#include <algorithm>

namespace {

bool Empty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT { left, top, right, bottom };
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT target, const RECT* source)
{
    if (!target || !source)
        return FALSE;
    *target = *source;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT target, const RECT* a, const RECT* b)
{
    if (!target || !a || !b)
        return FALSE;
    RECT both { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom) };
    if (Empty(both)) {
        *target = RECT {};
        return FALSE;
    }
    *target = both;
    return TRUE;
}

BOOL UnionRect(LPRECT target, const RECT* a, const RECT* b)
{
    if (!target || !a || !b)
        return FALSE;
    if (Empty(*a) && Empty(*b)) {
        *target = RECT {};
        return FALSE;
    }
    if (Empty(*a)) {
        *target = *b;
        return TRUE;
    }
    if (Empty(*b)) {
        *target = *a;
        return TRUE;
    }
    *target = RECT { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                     std::max(a->bottom, b->bottom) };
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || Empty(*rect);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
