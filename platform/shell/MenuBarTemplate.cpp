#include "shell/MenuBarTemplate.h"

#include <cstring>

namespace platform::shell {

std::optional<MenuBarTemplate> MenuBarTemplate::Parse(const BYTE* data, size_t size)
{
    if (!data)
        return std::nullopt;
    size_t offset = 0;
    auto word = [&](WORD& out) {
        if (offset + 2 > size)
            return false;
        std::memcpy(&out, data + offset, 2);
        offset += 2;
        return true;
    };
    WORD menu = 0;
    WORD count = 0;
    if (!word(menu) || !word(count) || count > 16)
        return std::nullopt;
    MenuBarTemplate result;
    result.menu_id = menu;
    for (WORD i = 0; i < count; ++i) {
        WORD f[7];
        for (WORD& w : f) {
            if (!word(w))
                return std::nullopt;
        }
        MenuBarButton button;
        button.command = f[1];
        button.state = static_cast<BYTE>(f[2]);
        button.style = static_cast<BYTE>(f[3]);
        button.string_id = f[4];
        button.popup_index = f[6] == 0xFFFF ? -1 : f[6];
        result.buttons.push_back(button);
    }
    return result;
}

}
