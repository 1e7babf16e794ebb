// Places the children of one container window from a position spec per child, keeps their tab
// order and fits the container's vertical scroll bar to them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

class Window;

// One child's position. Each edge counts from the near edge, from the far edge when negative (a
// right or bottom of 0 is the far edge itself), or in percent of the client size. All zero: the
// child fills the area between the top rows and the bottom rows.
struct LayoutSpec {
    int32_t left { 0 };
    int32_t top { 0 };
    int32_t right { 0 };
    int32_t bottom { 0 };
    bool topPercent { false };
    bool leftPercent { false };
    bool rightPercent { false };
    bool bottomPercent { false };
    bool topRow { false };
    bool bottomRow { false };
    uint8_t reserved[2] { 0, 0 };

    bool Fills() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};
static_assert(sizeof(LayoutSpec) == 24);

class LayoutManager {
public:
    explicit LayoutManager(Window& container);

    void Place(HWND child, const LayoutSpec& spec);
    void AddTopRow(HWND child, int32_t height);
    void AddBottomRow(HWND child, int32_t height, bool noReserve = false);
    void Fill(HWND child);
    void Remove(HWND child, bool keepOffsets = false);

    void Layout(bool updateScrollRange);
    void UpdateScrollRange();
    HWND NextTabStop(HWND current, bool backwards) const;

    // The rectangle of a child with a non-filling spec in a client area of width x height,
    // scrolled by scrollPosition.
    static RECT PlaceEdges(const LayoutSpec& spec, int32_t width, int32_t height, int32_t scrollPosition);

    const LayoutSpec* SpecOf(HWND child) const;
    const std::vector<HWND>& TabOrder() const { return m_tabOrder; }
    int32_t TopOffset() const { return m_topOffset; }
    int32_t BottomOffset() const { return m_bottomOffset; }
    void SetTopOffset(int32_t offset) { m_topOffset = offset; }
    void SetInsets(int32_t left, int32_t right);

private:
    void MoveChild(HWND child, const RECT& rect);
    void RebuildTabOrder();

    Window* m_container { nullptr };
    std::map<HWND, LayoutSpec> m_specs;
    int32_t m_leftInset { 0 };
    int32_t m_topOffset { 0 };
    int32_t m_rightInset { 0 };
    int32_t m_bottomOffset { 0 };
    std::vector<HWND> m_tabOrder;
};
