// The soft-key layout of an RT_MENUBAR resource (the format is described in <aygshell.h>).
#pragma once

#include <win/types.h>

#include <optional>
#include <vector>

namespace platform::shell {

struct MenuBarButton {
    int command { 0 };
    BYTE state { 0 };
    BYTE style { 0 };
    UINT string_id { 0 };
    int popup_index { -1 }; // -1: no popup
};

struct MenuBarTemplate {
    UINT menu_id { 0 };
    std::vector<MenuBarButton> buttons;

    static std::optional<MenuBarTemplate> Parse(const BYTE* data, size_t size);
};

}
