#include "ChatModeBar.h"

#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

namespace {

struct ModeTab {
    const char* phrase;
    UINT icon;
};

// In mode order: the tab index is the input mode.
constexpr ModeTab kModeTabs[ChatModeBar::kModeCount] = { { "text", 102 }, { "voice", 103 }, { "photo", 101 } };

int ThemeTabHeight()
{
    ThemeManager* manager = GetThemeManager();
    return manager && manager->CurrentTheme() ? manager->CurrentTheme()->TabHeight() : 0;
}

}

ChatModeBar::ChatModeBar(HWND chat)
    : TabStrip(chat)
{
    const int iconSize = IconSizeForTabHeight(ThemeTabHeight());
    for (const ModeTab& mode : kModeTabs) {
        SharedHandle<Tab> tab = SharedHandle<Tab>::Make<ChatModeTab>(chat, Phrase(mode.phrase), mode.icon, iconSize);
        Tabs().push_back(std::move(tab));
    }
    Refresh();
}

int ChatModeBar::IconSizeForTabHeight(int tabHeight)
{
    if (tabHeight <= 26)
        return 16;
    if (tabHeight <= 36)
        return 22;
    return 32;
}

ChatModeTab::ChatModeTab(HWND chat, WideString text, UINT iconResource, int iconSize)
    : TextTab(std::move(text))
    , m_chat(chat)
{
    Icon().SetIconSize(iconSize);
    Icon().SetIcons(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconResource),
                                                  IMAGE_ICON, iconSize, iconSize, 0)),
                    nullptr);
}

int ChatModeTab::Width()
{
    if (!m_chat)
        return TextTab::Width();
    RECT client {};
    GetClientRect(m_chat, &client);
    return (client.right - client.left - 5 * m_tabCount - 2) / m_tabCount;
}
