#include <language/LanguageManager.h>
#include <language/MenuTranslation.h>

#include <api/Api.h>

#include <DeviceTest.h>

#include <aygshell.h>
#include <commctrl.h>

#include <string>

namespace {

class MenuTranslation : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        QV_DeleteSettings();
        ASSERT_TRUE(CreateDirectoryW(u"\\Menus", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        std::string entries("edit\0Bearbeiten\0paste\0Einf\xc3\xbcgen\0load\0Laden\0ok\0OK (de)\0cancel\0Abbrechen\0", 71);
        ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Menus\\0407.lang", entries));
        QV_SetSettingString("ExecutablePath", "\\Menus\\Yarvo.exe");
        QV_SetSettingLong("Region/Language", 0x0407);
        ReleaseLanguageManager();
    }
    void TearDown() override
    {
        ReleaseLanguageManager();
        QV_API_Cleanup();
    }

    static std::u16string ItemText(HMENU menu, UINT position)
    {
        WCHAR text[64] = {};
        MENUITEMINFOW item {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_TYPE;
        item.dwTypeData = text;
        item.cch = 64;
        if (!GetMenuItemInfoW(menu, position, TRUE, &item))
            return u"<none>";
        return text;
    }
};

TEST_F(MenuTranslation, EveryTextItemIsTranslatedSubmenusIncluded)
{
    HMENU submenu = CreatePopupMenu();
    AppendMenuW(submenu, MF_STRING, 11, u"paste");
    AppendMenuW(submenu, MF_STRING, 12, u"untranslated");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"edit");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), u"load");

    TranslateMenu(menu);

    EXPECT_EQ(ItemText(menu, 0), u"Bearbeiten");
    EXPECT_EQ(ItemText(menu, 2), u"Laden");
    EXPECT_EQ(ItemText(submenu, 0), u"Einf\u00fcgen");
    EXPECT_EQ(ItemText(submenu, 1), u"untranslated");
    MENUITEMINFOW separator {};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_TYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
    DestroyMenu(menu);
}

std::u16string ButtonText(HWND bar, WPARAM index)
{
    TBBUTTON button {};
    if (!SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)))
        return u"<none>";
    return reinterpret_cast<const WCHAR*>(button.iString);
}

TEST_F(MenuTranslation, SoftKeysWithACommandAreTranslated)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"MenuBarOwner";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND owner = CreateWindowExW(0, u"MenuBarOwner", u"owner", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SHMENUBARINFO info {};
    info.cbSize = sizeof info;
    info.hwndParent = owner;
    info.dwFlags = SHCMBF_EMPTYBAR;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    HWND bar = info.hwndMB;
    ASSERT_NE(bar, nullptr);
    TBBUTTON buttons[3] {};
    const WCHAR* texts[3] = { u"ok", u"cancel", u"edit" };
    const int commands[3] = { 0, 2, 3 };
    for (int i = 0; i < 3; ++i) {
        buttons[i].iBitmap = I_IMAGENONE;
        buttons[i].idCommand = commands[i];
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].iString = reinterpret_cast<INT_PTR>(texts[i]);
    }
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons)));

    TranslateMenuBar(bar);

    // The first key has no command and keeps its text; only the two soft keys are looked at.
    EXPECT_EQ(ButtonText(bar, 0), u"ok");
    EXPECT_EQ(ButtonText(bar, 1), u"Abbrechen");
    EXPECT_EQ(ButtonText(bar, 2), u"edit");
    DestroyWindow(owner);
}

}
