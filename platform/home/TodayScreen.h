// The Today screen of a Pocket PC: the registered custom items stacked under the date, each a
// child window its module makes (todaycmn.h). An item is laid out once its refresh query gives a
// height; the query is asked right after loading and every two seconds of device time. The list
// is loaded again on WM_WININICHANGE with wParam 0xF2. What happens is recorded under "home".
#pragma once

#include "home/HostWindow.h"

#include <todaycmn.h>
#include <windows.h>

#include <memory>
#include <vector>

namespace platform::home {

class TodayScreen final : public HostWindow {
public:
    TodayScreen() = default;
    ~TodayScreen() override;

    bool Create();

    static constexpr int kHeaderHeight = 24;
    static constexpr UINT kQueryInterval = 2000;

private:
    struct Item {
        TODAYLISTITEM record {};
        HMODULE module { nullptr };
    };

    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;
    void Paint(HDC dc) override;
    void Closing() override { DropItems(); }
    void LoadItems();
    void DropItems();
    void QueryItems();
    void Layout();
    // The background as it lies behind `rect` of `dc`, whose origin is at `top` of this window.
    void DrawBackground(HDC dc, const RECT& rect, int top) const;

    HANDLE m_ready { nullptr };
    std::vector<std::unique_ptr<Item>> m_items;
};

}
