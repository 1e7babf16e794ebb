#include <language/MenuTranslation.h>

#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <commctrl.h>

void TranslateMenu(HMENU menu)
{
    for (UINT position = 0;; ++position) {
        WCHAR text[127] = {};
        MENUITEMINFOW item {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_SUBMENU | MIIM_TYPE;
        item.dwTypeData = text;
        item.cch = 127;
        if (!GetMenuItemInfoW(menu, position, TRUE, &item))
            break;
        if (item.cch != 0) {
            WideString translated = Utf8ToWide(TranslatePhrase(WideToUtf8(text).c_str()));
            MENUITEMINFOW changed {};
            changed.cbSize = sizeof changed;
            changed.fMask = MIIM_TYPE;
            changed.fType = item.fType;
            changed.dwTypeData = translated.data();
            SetMenuItemInfoW(menu, position, TRUE, &changed);
        }
        if (item.hSubMenu)
            TranslateMenu(item.hSubMenu);
    }
}

void TranslateMenuBar(HWND menuBar)
{
    for (WPARAM index = 0; index < 2; ++index) {
        TBBUTTON button {};
        if (!SendMessageW(menuBar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) || button.idCommand == 0)
            continue;
        WCHAR text[127] = {};
        TBBUTTONINFOW info {};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = text;
        info.cchText = 127;
        SendMessageW(menuBar, TB_GETBUTTONINFOW, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(&info));
        WideString translated = Utf8ToWide(TranslatePhrase(WideToUtf8(text).c_str()));
        // Emptied first: the bar redraws only when the text changes.
        WCHAR empty[1] = {};
        info.pszText = empty;
        SendMessageW(menuBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(&info));
        info.pszText = translated.data();
        SendMessageW(menuBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(&info));
    }
}

void TranslateMenuBarMenu(HWND menuBar, UINT command)
{
    TBBUTTONINFOW button {};
    button.cbSize = sizeof button;
    button.dwMask = TBIF_LPARAM;
    if (SendMessageW(menuBar, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&button)) != -1)
        TranslateMenu(reinterpret_cast<HMENU>(button.lParam));
}
