// The test API of the controls and the shell (platform_shell_test.h).
#include "controls/MessageBoxWindow.h"
#include "controls/PopupMenu.h"
#include "shell/InputPanel.h"
#include "shell/MenuBar.h"
#include "shell/NavigationBar.h"
#include "shell/NotificationArea.h"
#include "shell/ShellExecution.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <algorithm>

using platform::controls::MessageBoxWindow;
using platform::controls::PopupMenu;

namespace platform_test {

HWND MessageBoxWindow()
{
    auto* box = MessageBoxWindow::Current();
    return box ? box->hwnd() : nullptr;
}

std::u16string MessageBoxText()
{
    auto* box = MessageBoxWindow::Current();
    return box ? box->text() : std::u16string();
}

std::u16string MessageBoxCaption()
{
    auto* box = MessageBoxWindow::Current();
    return box ? box->caption() : std::u16string();
}

bool AnswerMessageBox(int result)
{
    auto* box = MessageBoxWindow::Current();
    return box && box->answer(result);
}

void AnswerMessageBoxesAtOnce(int result)
{
    MessageBoxWindow::AnswerAtOnce(result);
}

bool MessageBoxButtonRect(int result, RECT& rect)
{
    auto* box = MessageBoxWindow::Current();
    if (!box)
        return false;
    const auto& buttons = box->buttons();
    auto it = std::find(buttons.begin(), buttons.end(), result);
    if (it == buttons.end())
        return false;
    rect = box->button_rect(static_cast<size_t>(it - buttons.begin()));
    POINT tl { rect.left, rect.top };
    POINT br { rect.right, rect.bottom };
    ClientToScreen(box->hwnd(), &tl);
    ClientToScreen(box->hwnd(), &br);
    rect = RECT { tl.x, tl.y, br.x, br.y };
    return true;
}

int PopupMenuLevels()
{
    auto* menu = PopupMenu::Current();
    return menu ? menu->level_count() : 0;
}

bool PopupMenuItemRect(int level, int position, RECT& rect)
{
    auto* menu = PopupMenu::Current();
    return menu && menu->item_screen_rect(level, position, rect);
}

std::vector<std::u16string> PopupMenuItems()
{
    auto* menu = PopupMenu::Current();
    return menu ? menu->item_texts(menu->level_count() - 1) : std::vector<std::u16string>();
}

std::vector<UINT> PopupMenuItemIds()
{
    auto* menu = PopupMenu::Current();
    return menu ? menu->item_ids(menu->level_count() - 1) : std::vector<UINT>();
}

std::vector<UINT> PopupMenuItemStates()
{
    auto* menu = PopupMenu::Current();
    return menu ? menu->item_states(menu->level_count() - 1) : std::vector<UINT>();
}

bool ChoosePopupMenuItem(int position)
{
    auto* menu = PopupMenu::Current();
    if (!menu)
        return false;
    menu->choose(position);
    return true;
}

bool DismissPopupMenu()
{
    auto* menu = PopupMenu::Current();
    if (!menu)
        return false;
    menu->dismiss();
    return true;
}

std::u16string SoftKeyText(HWND owner, int key)
{
    auto* bar = platform::shell::MenuBar::From(SHFindMenuBar(owner));
    return bar ? bar->key_text(key) : std::u16string();
}

std::vector<MenuBarButton> MenuBarButtons(HWND owner)
{
    std::vector<MenuBarButton> buttons;
    HWND bar = SHFindMenuBar(owner);
    const auto count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; bar && i < count; ++i) {
        TBBUTTONINFOW info {};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STATE;
        if (SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)) < 0)
            break;
        buttons.push_back({ info.idCommand, (info.fsState & TBSTATE_HIDDEN) != 0 });
    }
    return buttons;
}

bool PressSoftKey(HWND owner, int key)
{
    auto* bar = platform::shell::MenuBar::From(SHFindMenuBar(owner));
    if (!bar)
        return false;
    // The user's press is input behind what was typed: a command posted from here would be
    // taken ahead of it.
    PlatformTest_DispatchQueuedInput();
    bar = platform::shell::MenuBar::From(SHFindMenuBar(owner));
    if (!bar)
        return false;
    bar->press(key);
    return true;
}

std::vector<ShellExecution> ShellExecutions()
{
    return platform::shell::ShellExecution::instance().calls();
}

void ClearShellExecutions()
{
    platform::shell::ShellExecution::instance().clear();
}

std::vector<NotifyIcon> NotifyIcons()
{
    std::vector<NotifyIcon> out;
    for (const auto& icon : platform::shell::NotificationArea::instance().icons())
        out.push_back(NotifyIcon { icon.hwnd, icon.id, icon.callback, icon.icon, icon.tip });
    return out;
}

bool TapNotifyIcon(HWND hwnd, UINT id)
{
    return platform::shell::NotificationArea::instance().tap_icon(hwnd, id);
}

std::vector<Bubble> Bubbles()
{
    std::vector<Bubble> out;
    for (const auto& b : platform::shell::NotificationArea::instance().bubbles())
        out.push_back(Bubble { b.clsid, b.id, b.title, b.html, b.sink, b.window != nullptr });
    return out;
}

bool OpenBubble(const CLSID& clsid, DWORD id)
{
    return platform::shell::NotificationArea::instance().open(clsid, id);
}

bool PressBubbleButton(const CLSID& clsid, DWORD id, const std::u16string& name)
{
    return platform::shell::NotificationArea::instance().press_button(clsid, id, name);
}

bool InputPanelVisible()
{
    return platform::shell::InputPanel::instance().visible();
}

std::u16string NavigationBarText()
{
    return platform::shell::NavigationBar::instance().text();
}

}

namespace platform_test {

void ResetShell()
{
    platform::shell::NotificationArea::instance().reset();
    platform::shell::InputPanel::instance().reset();
    platform::shell::NavigationBar::instance().reset();
    platform::shell::ShellExecution::instance().clear();
}

}
