#include "ControlFixture.h"
#include "Gallery.h"
#include "MenuDriver.h"

#include <toolkit/CheckItem.h>
#include <toolkit/ChoiceItem.h>
#include <toolkit/SectionedListControl.h>

#include <common/TextConversion.h>
#include <platform_shell_test.h>

#include <functional>
#include <string>

namespace {

class SectionedListTest : public ControlTest {
protected:
    SectionedListTest()
    {
        MoveWindow(list.hwnd(), 0, 0, 200, 300, TRUE);
        AddSection("people", "People", 2);
        AddSection("empty", "Nobody", 0);
        AddSection("places", "Places", 3);
        list.Refresh();
        PlatformTest_RunUntilIdle();
    }

    ListSection& AddSection(const char* key, const char* title, int rows)
    {
        SharedHandle<ListSection> section;
        SharedHandle<ListSection>::Create(section, new ListSection);
        section->key = key;
        section->title = title;
        for (int i = 0; i < rows; ++i) {
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, new LabelItem(&list, u"row " + std::u16string(1, u'a' + i)));
            section->rows.push_back(row);
        }
        list.Sections().push_back(section);
        return *section;
    }

    // The text each shown row draws: headers as "> title" when collapsed, "v title" when open.
    std::vector<std::u16string> Shown()
    {
        std::vector<std::u16string> shown;
        for (SharedHandle<ListItem>& row : list.GetRows()) {
            auto* header = dynamic_cast<SectionHeaderItem*>(row.Get());
            auto* label = dynamic_cast<LabelItem*>(row.Get());
            if (header) {
                const bool collapsed = HeaderSection(row.Get())->collapsed;
                shown.push_back((collapsed ? u"> " : u"v ") + header->Text());
            } else if (label) {
                shown.push_back(label->Text());
            }
        }
        return shown;
    }
    ListSection* HeaderSection(ListItem* header)
    {
        for (SharedHandle<ListSection>& section : list.Sections())
            if (Utf8StringToWide(section->title) == static_cast<LabelItem*>(header)->Text())
                return section.Get();
        return nullptr;
    }
    POINT RowCentre(int index)
    {
        RECT row = list.GetItemRect(index);
        return POINT { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
    }

    SectionedListControl list { host.hwnd() };
};

TEST_F(SectionedListTest, SectionsWithRowsShowAHeaderThenTheirRows)
{
    EXPECT_EQ(Shown(), (std::vector<std::u16string> { u"v People", u"row a", u"row b", u"v Places", u"row a", u"row b",
                                                      u"row c" }));
    // The empty section appears once it has a row.
    SharedHandle<ListItem> row;
    SharedHandle<ListItem>::Create(row, new LabelItem(&list, u"someone"));
    list.Sections()[1]->rows.push_back(row);
    list.Refresh();
    EXPECT_EQ(Shown()[3], u"v Nobody");
    EXPECT_EQ(Shown()[4], u"someone");
}

TEST_F(SectionedListTest, HeaderCollapsesByDoubleTapEnterAndMenuKeyButNotBySingleTap)
{
    POINT header = RowCentre(3); // "Places"
    Tap(list.hwnd(), header.x, header.y);
    EXPECT_EQ(list.Selection(), 3);
    EXPECT_EQ(Shown().size(), 7u) << "a single tap only selects";

    DoubleTap(list.hwnd(), header.x, header.y);
    EXPECT_EQ(Shown(), (std::vector<std::u16string> { u"v People", u"row a", u"row b", u"> Places" }));

    Press(VK_RETURN);
    EXPECT_EQ(Shown().size(), 7u);
    Press(VK_APPS);
    EXPECT_EQ(Shown().back(), u"> Places");
}

TEST_F(SectionedListTest, CountedHeaderReadsTitleAndCountWhileCollapsed)
{
    list.SetShowCounts(true);
    list.Sections()[2]->collapsed = 1;
    list.Refresh();
    auto* header = dynamic_cast<CountedSectionHeaderItem*>(list.GetRows()[3].Get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(CountedSectionHeaderItem::CountedTitle(header->Text(), 3), u"Places (3)");

    // Cut to 63 units, never through a surrogate pair.
    const std::u16string longTitle = std::u16string(61, u'x') + u"\U0001F600";
    EXPECT_EQ(CountedSectionHeaderItem::CountedTitle(longTitle, 12), std::u16string(61, u'x') + u"\U0001F600");
    const std::u16string pairAtTheCut = std::u16string(62, u'x') + u"\U0001F600";
    EXPECT_EQ(CountedSectionHeaderItem::CountedTitle(pairAtTheCut, 1), std::u16string(62, u'x'));
    EXPECT_EQ(CountedSectionHeaderItem::CountedTitle(std::u16string(200, u'y'), 5).size(), 63u);
}

TEST_F(SectionedListTest, TotalHeightCountsEverySectionAsOpenWithAHeader)
{
    list.Sections()[0]->collapsed = 1;
    list.Refresh();
    const int header = list.GetRows()[0]->Height();
    const int row = list.Sections()[0]->rows[0]->Height();
    EXPECT_EQ(list.TotalHeight(), 3 * header + 5 * row);
}

class CheckAndChoiceTest : public SectionedListTest {
protected:
    CheckAndChoiceTest()
    {
        ListSection& options = *list.Sections()[0];
        options.rows.clear();
        check = new CheckItem(&list, u"vibrate", true, false);
        locked = new CheckItem(&list, u"sound", false, true);
        choice = new ChoiceItem(&list);
        choice->label = u"size";
        choice->AddChoice(u"small", 10);
        choice->AddChoice(u"medium", 20);
        choice->AddChoice(u"large", 30);
        for (ListItem* item : std::initializer_list<ListItem*> { check, locked, choice }) {
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, item);
            options.rows.push_back(row);
        }
        list.Refresh();
        PlatformTest_RunUntilIdle();
    }

    CheckItem* check;
    CheckItem* locked;
    ChoiceItem* choice;
};

TEST_F(CheckAndChoiceTest, CheckRowTogglesButNotWhileDisabled)
{
    POINT row = RowCentre(1);
    Tap(list.hwnd(), row.x, row.y);
    EXPECT_TRUE(check->isChecked);
    Press(VK_RETURN);
    EXPECT_FALSE(check->isChecked);

    row = RowCentre(2);
    Tap(list.hwnd(), row.x, row.y);
    Press(VK_RETURN);
    EXPECT_TRUE(locked->isChecked) << "disabled rows keep their state";
}

TEST_F(CheckAndChoiceTest, ChoiceMenuSetsTheValue)
{
    MenuDriver driver;
    EXPECT_EQ(choice->GetSelectedValue(), 10);
    RECT row = list.GetItemRect(3);
    int levels = 0;
    driver.Post([&] {
        levels = platform_test::PopupMenuLevels();
        platform_test::ChoosePopupMenuItem(2);
    });
    Tap(list.hwnd(), row.right - 10, (row.top + row.bottom) / 2); // on the value box
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(choice->GetSelectedValue(), 30);

    // A tap on the label only selects; Enter opens the menu, and dismissing it keeps the value.
    Tap(list.hwnd(), row.left + 5, (row.top + row.bottom) / 2);
    EXPECT_EQ(choice->GetSelectedValue(), 30);
    levels = 0;
    driver.Post([&] {
        levels = platform_test::PopupMenuLevels();
        platform_test::DismissPopupMenu();
    });
    Press(VK_RETURN);
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(choice->GetSelectedValue(), 30);

    EXPECT_TRUE(choice->SelectValue(20));
    EXPECT_EQ(choice->SelectedChoice(), 1);
    EXPECT_FALSE(choice->SelectValue(99));
    EXPECT_EQ(choice->SelectedChoice(), 1);
}

// A settings list in sections: check rows (one disabled), choice rows, plain rows, and a collapsed
// section whose header counts its rows.
Form* MakeSectionedListScreen(HWND& focus)
{
    auto* screen = new StackedScreen;
    auto* list = screen->AddFilling(std::make_unique<SectionedListControl>(screen->hwnd()));
    list->SetShowCounts(true);
    auto addSection = [&](const char* title, std::initializer_list<ListItem*> rows, bool collapsed) {
        SharedHandle<ListSection> section;
        SharedHandle<ListSection>::Create(section, new ListSection);
        section->key = title;
        section->title = title;
        section->collapsed = collapsed ? 1 : 0;
        for (ListItem* item : rows) {
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, item);
            section->rows.push_back(row);
        }
        list->Sections().push_back(section);
    };
    auto* size = new ChoiceItem(list);
    size->label = u"Text size";
    size->AddChoice(u"Small", 1);
    size->AddChoice(u"Normal", 2);
    size->AddChoice(u"Large", 3);
    size->SelectValue(3);
    auto* theme = new ChoiceItem(list);
    theme->label = u"Look";
    theme->AddChoice(u"Classic", 0);
    addSection("Alerts",
               { new CheckItem(list, u"Vibrate", true, true), new CheckItem(list, u"Sound on new message", true, false),
                 new CheckItem(list, u"Light (not on this phone)", false, false) },
               false);
    addSection("Display", { size, theme }, false);
    addSection("Accounts", { new LabelItem(list, u"anna@morvanta"), new LabelItem(list, u"Bridges") }, false);
    addSection("History", { new LabelItem(list, u"a"), new LabelItem(list, u"b"), new LabelItem(list, u"c") }, true);
    list->Refresh();
    list->SetSelection(2);
    focus = list->hwnd();
    return screen;
}

const bool kSectionedListScreen = AddGalleryScreen({ "sectionedlist", MakeSectionedListScreen,
                                                     [](const Theme& theme) { return theme.WindowBackground; } });

}
