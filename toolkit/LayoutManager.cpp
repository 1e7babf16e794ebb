#include "toolkit/LayoutManager.h"

#include "toolkit/Window.h"

#include <algorithm>
#include <string_view>

namespace {

// A platform combo box's window height includes its drop-down list.
constexpr int32_t kComboListFactor = 8;
constexpr UINT kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;

bool IsComboBox(HWND child)
{
    WCHAR name[65] = {};
    GetClassNameW(child, name, 64);
    return std::u16string_view(name) == WC_COMBOBOX;
}

RECT WindowRectOf(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}

}

LayoutManager::LayoutManager(Window& container)
    : m_container(&container)
{
}

void LayoutManager::Place(HWND child, const LayoutSpec& spec)
{
    m_specs[child] = spec;
}

void LayoutManager::AddTopRow(HWND child, int32_t height)
{
    LayoutSpec spec;
    spec.top = m_topOffset;
    spec.right = 100;
    spec.rightPercent = true;
    spec.bottom = m_topOffset + height;
    spec.topRow = true;
    Place(child, spec);
    m_topOffset += height;
}

void LayoutManager::AddBottomRow(HWND child, int32_t height, bool noReserve)
{
    int32_t below = m_bottomOffset;
    LayoutSpec spec;
    spec.top = -(below + height);
    spec.right = 100;
    spec.rightPercent = true;
    if (below == 0) {
        spec.bottom = 100;
        spec.bottomPercent = true;
    } else {
        spec.bottom = -below;
    }
    spec.bottomRow = true;
    Place(child, spec);
    if (!noReserve)
        m_bottomOffset = below + height;
}

void LayoutManager::Fill(HWND child)
{
    Place(child, LayoutSpec {});
}

void LayoutManager::Remove(HWND child, bool keepOffsets)
{
    auto found = m_specs.find(child);
    if (found == m_specs.end())
        return;
    const LayoutSpec& spec = found->second;
    if (!keepOffsets) {
        bool percentRow = spec.topPercent || spec.bottomPercent;
        if (spec.topRow && !percentRow)
            m_topOffset -= spec.bottom - spec.top;
        if (spec.bottomRow && !percentRow)
            m_bottomOffset -= spec.bottom - spec.top;
        if (spec.bottomRow && spec.bottomPercent && spec.bottom == 100)
            m_bottomOffset = 0;
    }
    m_specs.erase(found);
}

void LayoutManager::SetInsets(int32_t left, int32_t right)
{
    m_leftInset = left;
    m_rightInset = right;
}

const LayoutSpec* LayoutManager::SpecOf(HWND child) const
{
    auto found = m_specs.find(child);
    return found == m_specs.end() ? nullptr : &found->second;
}

RECT LayoutManager::PlaceEdges(const LayoutSpec& spec, int32_t width, int32_t height, int32_t scrollPosition)
{
    RECT rect { spec.left, spec.top, spec.right, spec.bottom };
    if (spec.topPercent)
        rect.top = spec.top * height / 100;
    if (spec.leftPercent)
        rect.left = spec.left * width / 100;
    if (spec.rightPercent)
        rect.right = spec.right * width / 100;
    if (spec.bottomPercent)
        rect.bottom = spec.bottom * height / 100;
    // The far-edge tests look at the stored values, before any percentage.
    if (spec.top < 0)
        rect.top += height;
    if (spec.left < 0)
        rect.left += width;
    if (spec.right <= 0)
        rect.right += width;
    if (spec.bottom <= 0)
        rect.bottom += height;
    rect.top -= scrollPosition;
    rect.bottom -= scrollPosition;
    return rect;
}

void LayoutManager::Layout(bool updateScrollRange)
{
    RECT client {};
    GetClientRect(m_container->hwnd(), &client);
    int32_t width = client.right - client.left;
    int32_t height = client.bottom - client.top;
    for (const auto& [child, spec] : m_specs) {
        if (spec.Fills()) {
            MoveWindow(child, m_leftInset, m_topOffset, width - m_leftInset - m_rightInset,
                       height - m_topOffset - m_bottomOffset, FALSE);
            continue;
        }
        MoveChild(child, PlaceEdges(spec, width, height, m_container->GetScrollPos()));
    }
    RebuildTabOrder();
    if (updateScrollRange)
        UpdateScrollRange();
}

void LayoutManager::MoveChild(HWND child, const RECT& rect)
{
    int32_t width = rect.right - rect.left;
    int32_t height = rect.bottom - rect.top;
    if (IsComboBox(child))
        MoveWindow(child, rect.left, rect.top, width, height * kComboListFactor, TRUE);
    else
        MoveWindow(child, rect.left, rect.top, width, height, FALSE);
}

void LayoutManager::RebuildTabOrder()
{
    m_tabOrder.clear();
    for (const auto& entry : m_specs) {
        if (GetWindowLongW(entry.first, GWL_STYLE) & WS_TABSTOP)
            m_tabOrder.push_back(entry.first);
    }
    std::sort(m_tabOrder.begin(), m_tabOrder.end(), [](HWND a, HWND b) {
        RECT first = WindowRectOf(a);
        RECT second = WindowRectOf(b);
        if (first.top != second.top)
            return first.top < second.top;
        return first.left < second.left;
    });
}

void LayoutManager::UpdateScrollRange()
{
    HWND container = m_container->hwnd();
    RECT frame = WindowRectOf(container);
    int32_t view = frame.bottom - frame.top;
    if (view == 0)
        return;
    int32_t position = m_container->GetScrollPos();
    int32_t lo = frame.top;
    int32_t hi = frame.bottom;
    for (const auto& entry : m_specs) {
        if (!(GetWindowLongW(entry.first, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT rect = WindowRectOf(entry.first);
        lo = std::min<int32_t>(lo, rect.top + position);
        hi = std::max<int32_t>(hi, rect.bottom + position);
    }
    LONG style = GetWindowLongW(container, GWL_STYLE);
    if (hi - lo > view) {
        if (!(style & WS_VSCROLL)) {
            SetWindowLongW(container, GWL_STYLE, style | WS_VSCROLL);
            SetWindowPos(container, nullptr, 0, 0, 0, 0, kFrameChanged);
        }
        SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, hi - lo, static_cast<UINT>(view), 0, 0 };
        SetScrollInfo(container, SB_VERT, &info, TRUE);
    } else if (style & WS_VSCROLL) {
        SCROLLINFO info { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0 };
        SetScrollInfo(container, SB_VERT, &info, FALSE);
        SetWindowLongW(container, GWL_STYLE, style & ~WS_VSCROLL);
        SetWindowPos(container, nullptr, 0, 0, 0, 0, kFrameChanged);
    }
}

HWND LayoutManager::NextTabStop(HWND current, bool backwards) const
{
    if (m_tabOrder.empty())
        return nullptr;
    auto found = std::find(m_tabOrder.begin(), m_tabOrder.end(), current);
    if (found == m_tabOrder.end())
        return current;
    auto usable = [](HWND window) { return IsWindowEnabled(window) && IsWindowVisible(window); };
    if (!backwards) {
        for (auto next = found + 1; next != m_tabOrder.end(); ++next) {
            if (usable(*next))
                return *next;
        }
        return current;
    }
    while (found != m_tabOrder.begin()) {
        --found;
        if (usable(*found))
            return *found;
    }
    return current;
}
