// A profile line's menu: the link it offers (only for the exact lower-case beginnings), copying,
// and removing its row where the list allows it.
#include "contacts/ProfileLineItem.h"
#include <language/Phrase.h>

#include "../../toolkit/tests/MenuDriver.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/ListControl.h>

#include <api/Api.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
    const char* name;
    std::u16string text;
    bool deletable;
    std::u16string link; // "" when no link item is offered
};

class ProfileLineTest : public testdevice::DeviceTest {
protected:
    ProfileLineTest()
    {
        MoveWindow(list.hwnd(), 0, 0, 240, 300, TRUE);
        // The row's menu belongs to the main window, as in the program.
        QV_SetVariantPtr(kVariantMainWindow, host.hwnd());
        PlatformTest_RunUntilIdle();
    }
    ~ProfileLineTest() override
    {
        list.GetRows().clear();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    void Fill(const std::vector<std::u16string>& texts, bool deletable)
    {
        for (const std::u16string& text : texts) {
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, new ProfileLineItem(&list, text, deletable));
            list.GetRows().push_back(row);
        }
        list.Refresh();
        UpdateWindow(list.hwnd());
        PlatformTest_RunUntilIdle();
    }
    std::u16string Text(int index)
    {
        return static_cast<ProfileLineItem*>(list.GetRows()[static_cast<size_t>(index)].Get())->Text();
    }

    // Opens the menu of row `index` at its middle; the items are kept and `choose` (-1: none) is chosen.
    std::vector<std::u16string> Menu(int index, int choose)
    {
        std::vector<std::u16string> items;
        MenuDriver driver;
        driver.Post([&] {
            items = platform_test::PopupMenuItems();
            if (choose < 0)
                platform_test::DismissPopupMenu();
            else
                platform_test::ChoosePopupMenuItem(choose);
        });
        RECT rect = list.GetItemRect(index);
        POINT at { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
        ClientToScreen(list.hwnd(), &at);
        SharedHandle<ListItem> row = list.GetRows()[static_cast<size_t>(index)];
        row->ContextMenu(at);
        PlatformTest_RunUntilIdle();
        return items;
    }

    static std::u16string Clipboard()
    {
        std::u16string text = u"<none>";
        if (OpenClipboard(nullptr)) {
            if (auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT)))
                text = data;
            CloseClipboard();
        }
        return text;
    }

    Window host { GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr };
    ListControl list { host.hwnd() };
};

class ProfileLineMenuTest : public ProfileLineTest, public ::testing::WithParamInterface<LineCase> { };

TEST_P(ProfileLineMenuTest, OffersTheLinkCopyAndDeleteAndOpensTheCompletedLink)
{
    const LineCase& test = GetParam();
    Fill({ test.text }, test.deletable);
    std::vector<std::u16string> expected;
    if (!test.link.empty())
        expected.push_back(test.link);
    expected.push_back(Phrase("clipboard copy"));
    if (test.deletable)
        expected.push_back(Phrase("delete"));
    platform_test::ClearShellExecutions();
    EXPECT_EQ(Menu(0, test.link.empty() ? -1 : 0), expected);

    std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
    if (test.link.empty()) {
        EXPECT_TRUE(opened.empty());
    } else {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].file, test.link);
        EXPECT_EQ(opened[0].verb, u"open");
        EXPECT_EQ(opened[0].show, SW_SHOW);
    }
    EXPECT_EQ(list.GetRows().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileLineMenuTest,
    ::testing::Values(LineCase { "www", u"www.example.org", false, u"http://www.example.org" },
                      LineCase { "ftpHost", u"ftp.example.org/pub", true, u"ftp://ftp.example.org/pub" },
                      LineCase { "http", u"http://x.org/a b", true, u"http://x.org/a b" },
                      LineCase { "https", u"https://x.org", false, u"https://x.org" },
                      LineCase { "ftpScheme", u"ftp://x.org", false, u"ftp://x.org" },
                      LineCase { "upperCase", u"WWW.example.org", true, u"" },
                      LineCase { "otherScheme", u"mailto:a@b.org", false, u"" },
                      LineCase { "plain", u"hiking", false, u"" }),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileLineTest, CopiesTheTextEvenWhenEmpty)
{
    Fill({ u"Lisbon, Portugal", u"" }, false);
    EXPECT_EQ(Menu(0, 0).size(), 1u);
    EXPECT_EQ(Clipboard(), u"Lisbon, Portugal");
    Menu(1, 0);
    EXPECT_EQ(Clipboard(), u"");
}

TEST_F(ProfileLineTest, DeletingTheRowUnderTheMenuMovesTheSelectionUp)
{
    Fill({ u"one", u"two", u"three", u"four" }, true);
    list.SetSelection(0);
    // Row 0: the selection stays where it was.
    Menu(0, 1);
    ASSERT_EQ(list.GetRows().size(), 3u);
    EXPECT_EQ(Text(0), u"two");
    EXPECT_EQ(list.Selection(), 0);
    // Row 2 ("four"): row 1 becomes the selection.
    Menu(2, 1);
    ASSERT_EQ(list.GetRows().size(), 2u);
    EXPECT_EQ(Text(0), u"two");
    EXPECT_EQ(Text(1), u"three");
    EXPECT_EQ(list.Selection(), 1);
    // Copy from a deletable row removes nothing.
    Menu(1, 0);
    EXPECT_EQ(list.GetRows().size(), 2u);
    EXPECT_EQ(Clipboard(), u"three");
}

}
