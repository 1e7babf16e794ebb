#include "controls/MenuTemplate.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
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

// MIIM_TYPE reads an item's content back the way it was given: a text item's text into the
// caller's buffer, a bitmap item's bitmap and an owner-drawn item's value in dwTypeData itself,
// and nothing at all for a separator. The caller's buffer is never written for a non-text item.
TEST_F(ControlsMenu, ItemInfoHandsBackWhatEachKindOfItemHolds)
{
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    const auto value = reinterpret_cast<LPCWSTR>(uintptr_t { 0x5eed });
    struct Case {
        const char* kind;
        UINT flags;
        LPCWSTR given;
        UINT type;
        std::u16string buffer_after;
        bool pointer_is_content;
        UINT cch_after;
    };
    const std::u16string untouched(15, u'#');
    const Case cases[] = {
        { "text", MF_STRING, u"open", MFT_STRING, std::u16string(u"open\0##########", 15), false, 4 },
        { "separator", MF_SEPARATOR, nullptr, MFT_SEPARATOR, untouched, false, 0 },
        { "bitmap", MF_BITMAP, reinterpret_cast<LPCWSTR>(bitmap), MFT_BITMAP, untouched, true, 0 },
        { "owner-drawn", MF_OWNERDRAW, value, MFT_OWNERDRAW, untouched, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HMENU popup = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(popup, c.flags, 700, c.given));
        std::u16string buffer = untouched;
        MENUITEMINFOW info { };
        info.cbSize = sizeof info;
        info.fMask = MIIM_TYPE;
        info.dwTypeData = buffer.data();
        info.cch = 15;
        ASSERT_TRUE(GetMenuItemInfoW(popup, 0, TRUE, &info));
        EXPECT_EQ(info.fType, c.type);
        EXPECT_EQ(buffer, c.buffer_after);
        EXPECT_EQ(info.cch, c.cch_after);
        if (c.pointer_is_content) {
            EXPECT_EQ(reinterpret_cast<LPCWSTR>(info.dwTypeData), c.given);
        } else {
            EXPECT_EQ(info.dwTypeData, buffer.data());
        }
        DestroyMenu(popup);
    }
    EXPECT_TRUE(DeleteObject(bitmap)) << "the caller's bitmap is still whole";
}

TEST_F(ControlsMenu, CheckMarkBitmapsAndContentReadBackAsSet)
{
    HBITMAP on = CreateBitmap(8, 8, 1, 1, nullptr);
    HBITMAP off = CreateBitmap(8, 8, 1, 1, nullptr);
    HBITMAP picture = CreateBitmap(4, 4, 1, 32, nullptr);
    MENUITEMINFOW set { };
    set.cbSize = sizeof set;
    set.fMask = MIIM_CHECKMARKS;
    set.hbmpChecked = on;
    set.hbmpUnchecked = off;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 0, TRUE, &set));
    set.fMask = MIIM_TYPE | MIIM_ID | MIIM_CHECKMARKS;
    set.fType = MFT_BITMAP;
    set.wID = 41;
    set.dwTypeData = reinterpret_cast<LPWSTR>(picture);
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &set));

    for (UINT position : { 0u, 1u }) {
        SCOPED_TRACE(position);
        MENUITEMINFOW got { };
        got.cbSize = sizeof got;
        got.fMask = MIIM_CHECKMARKS | MIIM_TYPE;
        ASSERT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &got));
        EXPECT_EQ(got.hbmpChecked, on);
        EXPECT_EQ(got.hbmpUnchecked, off);
        if (position == 0) {
            EXPECT_EQ(reinterpret_cast<HBITMAP>(got.dwTypeData), picture);
        }
    }
    EXPECT_EQ(ItemText(menu, 1), u"accept") << "setting check marks keeps the text";
    for (HBITMAP b : { on, off, picture })
        EXPECT_TRUE(DeleteObject(b));
}

// The flags AppendMenu, InsertMenu and ModifyMenu take, and the state and type each leaves.
TEST_F(ControlsMenu, ItemsKeepTheFlagsTheyAreMadeWith)
{
    enum class Call { Append, Insert, Modify };
    struct Case {
        const char* name;
        Call call;
        UINT flags;
        LPCWSTR text;
        UINT state; // GetMenuState, less the submenu's item count
    };
    const Case cases[] = {
        { "append lit", Call::Append, MF_STRING | MF_HILITE, u"lit", MF_HILITE },
        { "insert lit", Call::Insert, MF_STRING | MF_HILITE | MF_CHECKED, u"lit", MF_HILITE | MF_CHECKED },
        { "modify lit", Call::Modify, MF_STRING | MF_HILITE, u"lit", MF_HILITE },
        { "append no text", Call::Append, MF_STRING, nullptr, MF_SEPARATOR | MF_GRAYED | MF_DISABLED },
        { "modify to no text", Call::Modify, MF_STRING, nullptr, MF_SEPARATOR | MF_GRAYED | MF_DISABLED },
        { "append separator", Call::Append, MF_SEPARATOR, nullptr, MF_SEPARATOR | MF_GRAYED | MF_DISABLED },
        { "insert separator", Call::Insert, MF_SEPARATOR, nullptr, MF_SEPARATOR | MF_GRAYED | MF_DISABLED },
        { "append empty text", Call::Append, MF_STRING, u"", 0 },
        { "append grayed", Call::Append, MF_STRING | MF_GRAYED, u"g", MF_GRAYED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMENU popup = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 1, u"first"));
        switch (c.call) {
        case Call::Append:
            ASSERT_TRUE(AppendMenuW(popup, c.flags, 9, c.text));
            break;
        case Call::Insert:
            ASSERT_TRUE(InsertMenuW(popup, 1, MF_BYPOSITION | c.flags, 9, c.text));
            break;
        case Call::Modify:
            ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 9, u"plain"));
            ASSERT_TRUE(ModifyMenuW(popup, 1, MF_BYPOSITION | c.flags, 9, c.text));
            break;
        }
        EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), c.state);
        MENUITEMINFOW info { };
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoW(popup, 1, TRUE, &info));
        EXPECT_EQ(info.fState, c.state & ~UINT(MF_SEPARATOR));
        DestroyMenu(popup);
    }
}

// A submenu's opener carries its submenu's handle as identifier, so by-command calls reach it.
TEST_F(ControlsMenu, ASubmenuIsFoundAndChangedByItsHandleAsCommand)
{
    const UINT as_command = static_cast<UINT>(reinterpret_cast<uintptr_t>(sub));
    MENUITEMINFOW info { };
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3, TRUE, &info));
    EXPECT_EQ(info.wID, as_command);
    EXPECT_EQ(info.hSubMenu, sub);
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1)) << "still no command to choose";

    EXPECT_EQ(GetMenuState(menu, as_command, MF_BYCOMMAND), UINT(MF_POPUP | (1 << 8)));
    ASSERT_TRUE(ModifyMenuW(menu, as_command, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"people"));
    EXPECT_EQ(ItemText(menu, 3), u"people");
    EXPECT_EQ(GetSubMenu(menu, 3), sub);
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_EQ(EnableMenuItem(menu, as_command, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_NE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED, 0u);
}

// An item's submenu must be a menu, and not the menu that holds the item.
TEST_F(ControlsMenu, ItemsWithoutAValidSubmenuAreRefused)
{
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    struct Case {
        const char* name;
        std::function<BOOL(HMENU)> add;
    };
    auto insert_info = [&](HMENU submenu) {
        MENUITEMINFOW info { };
        info.cbSize = sizeof info;
        info.fMask = MIIM_SUBMENU | MIIM_TYPE;
        info.fType = MFT_STRING;
        info.dwTypeData = const_cast<LPWSTR>(u"x");
        info.hSubMenu = submenu;
        return InsertMenuItemW(menu, 0, TRUE, &info);
    };
    const Case cases[] = {
        { "InsertMenuItem, destroyed", [&](HMENU) { return insert_info(gone); } },
        { "InsertMenuItem, a number", [&](HMENU) { return insert_info(reinterpret_cast<HMENU>(uintptr_t { 0x1234 })); } },
        { "InsertMenuItem, itself", [&](HMENU) { return insert_info(menu); } },
        { "AppendMenu, destroyed", [&](HMENU) { return AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), u"x"); } },
        { "AppendMenu, itself", [&](HMENU) { return AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), u"x"); } },
        { "SetMenuItemInfo, destroyed", [&](HMENU) {
              MENUITEMINFOW info { };
              info.cbSize = sizeof info;
              info.fMask = MIIM_SUBMENU;
              info.hSubMenu = gone;
              return SetMenuItemInfoW(menu, 0, TRUE, &info);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(c.add(menu));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
        EXPECT_EQ(GetMenuItemCount(menu), 5);
        EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    }
}

// A radio group lies in one menu: its ends found in two menus are no group, and nothing changes.
TEST_F(ControlsMenu, RadioGroupsLieInOneMenu)
{
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 40041, u"history"));
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING | MF_CHECKED, 40042, u"files"));
    struct Case {
        const char* name;
        UINT first, last, check, flags;
        BOOL result;
        std::vector<UINT> checked; // ids checked afterwards, of 1, 40040, 40041, 40042
    };
    const Case cases[] = {
        { "one menu by command", 40040, 40042, 40041, MF_BYCOMMAND, TRUE, { 40041 } },
        { "across two menus", 1, 40042, 40041, MF_BYCOMMAND, FALSE, { 40042 } },
        { "across two menus, reversed", 40040, 1, 1, MF_BYCOMMAND, FALSE, { 40042 } },
        { "by position", 0, 2, 0, MF_BYPOSITION, TRUE, { 1, 40042 } },
        { "a missing end", 40040, 999, 40041, MF_BYCOMMAND, FALSE, { 40042 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (UINT id : { 1u, 40040u, 40041u })
            CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
        CheckMenuItem(menu, 40042, MF_BYCOMMAND | MF_CHECKED);
        EXPECT_EQ(CheckMenuRadioItem(menu, c.first, c.last, c.check, c.flags), c.result);
        std::vector<UINT> checked;
        for (UINT id : { 1u, 40040u, 40041u, 40042u })
            if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED)
                checked.push_back(id);
        EXPECT_EQ(checked, c.checked);
    }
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
