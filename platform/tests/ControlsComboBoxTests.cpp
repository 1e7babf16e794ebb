// The COMBOBOX control: its list, prefix selection, the drop-down and its notifications.
#include "UserMessageLog.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace user_tests;

namespace {

class ControlsComboBox : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
        combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                                10, 10, 150, 200, form, reinterpret_cast<HMENU>(9), nullptr, nullptr);
        ASSERT_NE(combo, nullptr);
        for (const char16_t* t : { u"English", u"Deutsch", u"Español", u"Eesti" })
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        SetFocus(combo);
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    void TearDown() override
    {
        if (IsWindow(form))
            DestroyWindow(form);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    std::vector<int> notifications() const
    {
        std::vector<int> codes;
        for (const auto& r : windows.of(WM_COMMAND)) {
            if (reinterpret_cast<HWND>(r.lparam) == combo && LOWORD(r.wparam) == 9)
                codes.push_back(HIWORD(r.wparam));
        }
        return codes;
    }
    std::vector<int> changes() const
    {
        std::vector<int> codes;
        for (int c : notifications())
            if (c != CBN_SETFOCUS && c != CBN_KILLFOCUS)
                codes.push_back(c);
        return codes;
    }
    std::u16string Selected() const
    {
        WCHAR buffer[64] = { };
        int n = GetWindowTextW(combo, buffer, 64);
        return std::u16string(buffer, n);
    }

    TestWindows windows;
    HWND form { nullptr };
    HWND combo { nullptr };
};

struct SelectCase {
    const char* name;
    int start;
    const char16_t* text;
    int result;
};

class ControlsComboSelect : public ControlsComboBox, public testing::WithParamInterface<SelectCase> { };

TEST_P(ControlsComboSelect, SelectStringByPrefixIgnoringCase)
{
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    const auto& c = GetParam();
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.result);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.result == CB_ERR ? 1 : c.result) << "no match keeps the selection";
    EXPECT_TRUE(changes().empty()) << "selection by message notifies nothing";
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsComboSelect, testing::Values(
    SelectCase { "prefix", -1, u"deu", 1 },
    SelectCase { "case and accents", -1, u"ESPAÑ", 2 },
    SelectCase { "after start wraps", 3, u"e", 0 },
    SelectCase { "none", -1, u"fr", CB_ERR }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(ch)) ch = '_'; return n; });

TEST_F(ControlsComboBox, ListMessages)
{
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Afrikaans")), 0);
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 99, reinterpret_cast<LPARAM>(u"x")), CB_ERR);
    WCHAR text[32] = { };
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_EQ(std::u16string(text), u"Deutsch");
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text)), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(Selected(), u"Deutsch");
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ControlsComboBox, WindowKeepsTheFieldHeightAndTheGivenHeightIsTheList)
{
    RECT r {};
    GetWindowRect(combo, &r);
    EXPECT_LT(r.bottom - r.top, 40);
    MoveWindow(combo, 10, 10, 150, 160, TRUE);
    GetWindowRect(combo, &r);
    EXPECT_LT(r.bottom - r.top, 40);
    RECT dropped {};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 160);
    RECT client {};
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, r.right - r.left) << "WS_VSCROLL is the list's: the field has no bar";
}

TEST_F(ControlsComboBox, DropDownChosenByKeys)
{
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(changes(), (std::vector<int> { CBN_DROPDOWN }));
    windows.clear();
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(changes().empty()) << "moving in the open list confirms nothing yet";
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(changes(), (std::vector<int> { CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP }));
    EXPECT_EQ(Selected(), u"Español");
}

TEST_F(ControlsComboBox, EscapeCancelsAndRestoresTheSelection)
{
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_KeyPress(VK_ESCAPE);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    std::vector<int> codes = changes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELENDCANCEL), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 0);
}

TEST_F(ControlsComboBox, StylusDropsAndChoosesAndTapsElsewhereClose)
{
    RECT field {};
    GetWindowRect(combo, &field);
    PlatformTest_Tap(field.left + 5, field.top + 5);
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    int row = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // Rows of the list start below the field (one-pixel border).
    PlatformTest_Tap(field.left + 10, field.bottom + 1 + row * 3 + row / 2);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Selected(), u"Eesti");
    std::vector<int> codes = changes();
    EXPECT_EQ(codes, (std::vector<int> { CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP }));

    PlatformTest_Tap(field.left + 5, field.top + 5);
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    PlatformTest_Tap(230, 310);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Selected(), u"Eesti");
}

TEST_F(ControlsComboBox, TypingALetterSelectsTheNextItemStartingWithIt)
{
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    PlatformTest_TypeText(u"e");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Selected(), u"Español");
    EXPECT_EQ(changes(), (std::vector<int> { CBN_SELCHANGE, CBN_SELENDOK }));
}

}
