#include "controls/MenuTemplate.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::u16string ItemText(HMENU menu, UINT position)
{
    WCHAR buffer[128] = { };
    MENUITEMINFOW info { };
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    info.dwTypeData = buffer;
    info.cch = 127;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info))
        return u"<none>";
    return std::u16string(buffer, info.cch);
}

class ControlsMenu : public testing::Test {
protected:
    void SetUp() override
    {
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 40040, u"properties"));
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, u"accept"));
        ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"decline"));
        ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"contacts"));
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_CHECKED, 0x7fff1234u, u"big id"));
    }
    void TearDown() override { DestroyMenu(menu); }

    HMENU menu { };
    HMENU sub { };
};

TEST_F(ControlsMenu, ItemInfoReadsEveryPositionAndFailsPastTheLast)
{
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    std::vector<std::u16string> texts;
    for (UINT i = 0; i < 6; ++i)
        texts.push_back(ItemText(menu, i));
    EXPECT_EQ(texts, (std::vector<std::u16string> { u"accept", u"", u"decline", u"contacts", u"big id", u"<none>" }));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));

    MENUITEMINFOW info { };
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU | MIIM_TYPE | MIIM_STATE | MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, sub);
    EXPECT_EQ(info.cch, 8u) << "no buffer: the length is returned";
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
    EXPECT_EQ(info.fType & MFT_SEPARATOR, static_cast<UINT>(MFT_SEPARATOR));
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0x7fff1234u, FALSE, &info));
    EXPECT_EQ(info.wID, 0x7fff1234u) << "command ids keep 32 bits";
    EXPECT_TRUE(info.fState & MFS_CHECKED);
}

TEST_F(ControlsMenu, SetItemInfoReplacesTextAsTranslationDoes)
{
    WCHAR buffer[128];
    MENUITEMINFOW info { };
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_SUBMENU;
    info.dwTypeData = buffer;
    info.cch = 127;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3, TRUE, &info));
    std::u16string translated = u"Kontakte";
    MENUITEMINFOW set { };
    set.cbSize = sizeof set;
    set.fMask = MIIM_TYPE;
    set.fType = info.fType;
    set.dwTypeData = translated.data();
    ASSERT_TRUE(SetMenuItemInfoW(menu, 3, TRUE, &set));
    EXPECT_EQ(ItemText(menu, 3), u"Kontakte");
    EXPECT_EQ(GetSubMenu(menu, 3), sub) << "changing the text keeps the submenu";
    EXPECT_FALSE(SetMenuItemInfoW(menu, 9, TRUE, &set));
}

TEST_F(ControlsMenu, CommandLookupsReachSubmenus)
{
    EXPECT_EQ(CheckMenuItem(menu, 40040, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 40040, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_BYCOMMAND), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 77, MF_BYPOSITION), -1);
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1)) << "a submenu opener has no command";
    WCHAR text[8];
    EXPECT_EQ(GetMenuStringW(menu, 40040, text, 8, MF_BYCOMMAND), 7);
    EXPECT_EQ(std::u16string(text), u"propert");
}

TEST_F(ControlsMenu, InsertDeleteAndRemove)
{
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 5, u"view request"));
    ASSERT_TRUE(InsertMenuW(menu, 2, MF_BYCOMMAND | MF_STRING, 3, u"before decline"));
    ASSERT_TRUE(InsertMenuW(menu, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 4, u"last"));
    EXPECT_FALSE(InsertMenuW(menu, 12345, MF_BYCOMMAND | MF_STRING, 6, u"nowhere"));
    EXPECT_EQ(ItemText(menu, 0), u"view request");
    EXPECT_EQ(ItemText(menu, 3), u"before decline");
    EXPECT_EQ(ItemText(menu, GetMenuItemCount(menu) - 1), u"last");

    // RemoveMenu leaves the submenu alive; DeleteMenu destroys it.
    ASSERT_TRUE(RemoveMenu(menu, 5, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"again"));
    ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
}

TEST(ControlsMenuLifetime, DestroyMenuDestroysSubmenusAndStaleHandlesFail)
{
    HMENU top = CreateMenu();
    HMENU child = CreatePopupMenu();
    HMENU grandchild = CreatePopupMenu();
    AppendMenuW(child, MF_POPUP, reinterpret_cast<UINT_PTR>(grandchild), u"deeper");
    AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(child), u"menu");
    ASSERT_TRUE(DestroyMenu(top));
    EXPECT_FALSE(IsMenu(child));
    EXPECT_FALSE(IsMenu(grandchild));
    EXPECT_FALSE(DestroyMenu(top));
    EXPECT_FALSE(AppendMenuW(top, MF_STRING, 1, u"x"));
    EXPECT_EQ(GetMenuItemCount(top), -1);
    EXPECT_FALSE(AppendMenuW(CreatePopupMenu(), MF_POPUP, 0x1234, u"not a menu"));
}

// A process that holds as many menus as its quota allows gets no new one until it destroys one.
TEST(ControlsMenuLifetime, MenusBeyondTheProcessQuotaFailUntilOneIsDestroyed)
{
    std::vector<HMENU> held;
    for (HMENU menu = CreatePopupMenu(); menu; menu = CreatePopupMenu()) {
        held.push_back(menu);
        ASSERT_LE(held.size(), size_t(10000)) << "no quota";
    }
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_EQ(CreateMenu(), nullptr);
    ASSERT_TRUE(DestroyMenu(held.back()));
    held.pop_back();
    HMENU again = CreatePopupMenu();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(CreatePopupMenu(), nullptr);
    held.push_back(again);
    for (HMENU menu : held)
        DestroyMenu(menu);
    HMENU after = CreateMenu();
    EXPECT_NE(after, nullptr);
    DestroyMenu(after);
}

// Appends a menu-resource item to `bytes`.
void Item(std::vector<BYTE>& bytes, WORD flags, WORD id, std::u16string_view text, bool popup = false)
{
    auto word = [&](WORD w) { bytes.push_back(w & 0xff); bytes.push_back(w >> 8); };
    word(flags);
    if (!popup)
        word(id);
    for (char16_t c : text)
        word(c);
    word(0);
}

TEST(ControlsMenuTemplate, LoadsNestedPopupsSeparatorsAndFlags)
{
    std::vector<BYTE> bytes { 0, 0, 0, 0 };
    Item(bytes, MF_POPUP | MF_END, 0, u"menu", true);
    Item(bytes, 0, 40023, u"add service");
    Item(bytes, 0, 0, u"");
    Item(bytes, MF_POPUP, 0, u"help", true);
    Item(bytes, MF_GRAYED, 40004, u"about");
    Item(bytes, MF_END, 40044, u"faq");
    Item(bytes, MF_END, 40005, u"exit");
    HMENU bar = platform::controls::MenuTemplate::Load(bytes.data(), bytes.size());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(ItemText(popup, 0), u"add service");
    EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    HMENU help = GetSubMenu(popup, 2);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GetMenuItemCount(help), 2);
    EXPECT_TRUE(GetMenuState(popup, 40004, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(GetMenuItemID(popup, 3), 40005u);
    DestroyMenu(bar);
}

TEST(ControlsMenuTemplate, RejectsTruncatedBytes)
{
    std::vector<BYTE> bytes { 0, 0, 0, 0 };
    Item(bytes, MF_POPUP | MF_END, 0, u"menu", true);
    Item(bytes, MF_END, 1, u"ok");
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(platform::controls::MenuTemplate::Load(bytes.data(), cut), nullptr) << cut;
    HMENU whole = platform::controls::MenuTemplate::Load(bytes.data(), bytes.size());
    EXPECT_NE(whole, nullptr);
    DestroyMenu(whole);
}

}
