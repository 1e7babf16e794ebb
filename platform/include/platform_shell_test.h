// What tests read and do of the native controls and the shell: message boxes and popup menus
// answered, soft keys pressed, shell executions, notification icons and bubbles, the input
// panel and the navigation bar. The functions act on the calling thread's modal UI.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform_test {

// The innermost message box of the thread, or null; its text and caption.
HWND MessageBoxWindow();
std::u16string MessageBoxText();
std::u16string MessageBoxCaption();
// Answers it with IDOK, IDYES, ...; false without a box or such a button.
bool AnswerMessageBox(int result);
// The screen rectangle of its button for `result` (for taps).
bool MessageBoxButtonRect(int result, RECT& rect);
// Until called with 0, the thread's boxes that have a `result` button give it back at once,
// shown nowhere; others show as usual. For callers that only need the boxes answered.
void AnswerMessageBoxesAtOnce(int result);

// The open popup menu: its number of open levels, an item's screen rectangle, and a choice as
// a tap makes it (a submenu item opens its submenu). Dismiss closes every level.
int PopupMenuLevels();
bool PopupMenuItemRect(int level, int position, RECT& rect);
bool ChoosePopupMenuItem(int position);
// The innermost level's item texts in order ("" for a separator); none without a menu.
std::vector<std::u16string> PopupMenuItems();
// Their MFS_ state bits in the same order (MFS_CHECKED, MFS_GRAYED).
std::vector<UINT> PopupMenuItemStates();
// Their command ids in the same order (0 for separators and submenus).
std::vector<UINT> PopupMenuItemIds();
bool DismissPopupMenu();

// The menu bar of a window: soft-key texts as shown and presses (0 left, 1 right). A press comes
// after the keys and taps already queued on the calling thread, as the user's own press would.
std::u16string SoftKeyText(HWND owner, int key);
bool PressSoftKey(HWND owner, int key);
// Every button of the bar in order, a hidden one (which takes no soft key) too.
struct MenuBarButton {
    int command { 0 };
    bool hidden { false };
    bool operator==(const MenuBarButton&) const = default;
};
std::vector<MenuBarButton> MenuBarButtons(HWND owner);

struct ShellExecution {
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    int show { 0 };
};
std::vector<ShellExecution> ShellExecutions();
void ClearShellExecutions();

struct NotifyIcon {
    HWND hwnd { nullptr };
    UINT id { 0 };
    UINT callback { 0 };
    HICON icon { nullptr };
    std::u16string tip;
};
std::vector<NotifyIcon> NotifyIcons();
// Taps the icon: posts its callback message with WM_LBUTTONDOWN and WM_LBUTTONUP.
bool TapNotifyIcon(HWND hwnd, UINT id);

struct Bubble {
    CLSID clsid {};
    DWORD id { 0 };
    std::u16string title;
    std::u16string html;
    HWND sink { nullptr };
    bool shown { false };
};
std::vector<Bubble> Bubbles();
// Opens a bubble (one sent straight to the tray shows only when opened).
bool OpenBubble(const CLSID& clsid, DWORD id);
// Presses the bubble's button named "cmd:<n>" (WM_COMMAND n to its sink).
bool PressBubbleButton(const CLSID& clsid, DWORD id, const std::u16string& name);

bool InputPanelVisible();
std::u16string NavigationBarText();

// Removes what the shell put on the screen (navigation bar, input panel, bubbles, icons) and
// forgets the recorded executions, so the next test starts from a bare screen.
void ResetShell();

}
