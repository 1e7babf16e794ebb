// The strip of three tabs above a chat's input that chooses how the user writes: text, voice or
// photo. Its selected tab is the chat's input mode.
#pragma once

#include <toolkit/TabStrip.h>

class ChatModeBar : public TabStrip {
public:
    static constexpr int kModeCount = 3;

    ChatModeBar(HWND chat);

    // The icon size the theme's tab height has room for.
    static int IconSizeForTabHeight(int tabHeight);
};

// One mode's tab: the three share the chat window's width.
class ChatModeTab : public TextTab {
public:
    ChatModeTab(HWND chat, WideString text, UINT iconResource, int iconSize);

    int Width() override;

private:
    HWND m_chat { nullptr };
    int m_tabCount { ChatModeBar::kModeCount };
};
