// The user's own profile page in the account's settings window while signed in: what it shows
// of the stored "ext" section, the day list and the age the date of birth gives, the tags and
// web sites, and the whole section and its visibility written on "ok"; pictures at both sizes.
#include "OwnProfileFixture.h"

#include "accounts/ProfileEditPage.h"
#include "contacts/ProfileLineItem.h"

#include <api/Connection.h>
#include <api/OwnedHandle.h>
#include <api/Profile.h>
#include <common/TextConversion.h>

#include <platform/DeviceSimulator.h>

#include <cstring>
#include <map>
#include <string>

namespace {

namespace sim = platform::simulator;

Entries Decode(const std::string& bytes)
{
    Entries entries;
    OwnedDataMap::FromBytes(bytes).ForEach(
        [&](const char* key, std::string_view value) { entries[key] = std::string(value); });
    return entries;
}

int Count(ComboBox& chooser)
{
    return static_cast<int>(SendMessageW(chooser.hwnd(), CB_GETCOUNT, 0, 0));
}

class ProfileEditPageTest : public OwnProfileTest {
protected:
    void StoreExt(const Entries& entries)
    {
        const std::string bytes = Encode(entries);
        QV_SetDataMapEntry(profile, "ext", bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    Entries StoredExt()
    {
        const char* bytes = nullptr;
        int32_t length = 0;
        if (!QV_GetDataMapEntry(profile, "ext", &bytes, &length))
            return {};
        return Decode(std::string(bytes, static_cast<size_t>(length)));
    }
    ProfileEditPage* OpenPage() { return OwnProfileTest::OpenPage<ProfileEditPage>(); }
    void Choose(ProfileEditPage* page, ComboBox& chooser, int index)
    {
        SendMessageW(chooser.hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        page->OnCommand(nullptr, 0, chooser.hwnd(), CBN_SELCHANGE);
    }
    void Press(ProfileEditPage* page, PushButton& button) { page->OnCommand(nullptr, 0, button.hwnd(), 0); }
};

TEST_F(ProfileEditPageTest, AnEmptyProfileShowsBlanksAndOkWritesOnlyTheOffset)
{
    sim::SetTimeZone("EET-2");
    ProfileEditPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    for (ComboBox* chooser : { &page->Gender(), &page->Relationship(), &page->Day(), &page->Month(), &page->Year() })
        EXPECT_EQ(Selected(*chooser), 0);
    for (EditControl* edit : { &page->FirstName(), &page->Surname(), &page->About(), &page->AgeField(),
                               &page->HometownField() })
        EXPECT_EQ(TextOf(edit->hwnd()), u"");
    for (size_t i = 0; i < ProfileEditPage::BoxCount; ++i)
        EXPECT_FALSE(page->Check(static_cast<ProfileEditPage::Box>(i)).IsChecked());
    EXPECT_TRUE(page->Tags().GetRows().empty());
    // The year list: blank, then the current year minus 13 down to minus 90.
    EXPECT_EQ(page->YearBase(), 2014);
    ASSERT_EQ(Count(page->Year()), 79);
    SendMessageW(page->Year().hwnd(), CB_SETCURSEL, 1, 0);
    EXPECT_EQ(TextOf(page->Year().hwnd()), u"2013");
    SendMessageW(page->Year().hwnd(), CB_SETCURSEL, 0, 0);

    Confirm(Window());
    // Empty values leave their entries out; the offset of a zone two hours east is there.
    EXPECT_EQ(StoredExt(), (Entries { { "utc_offset", "120" } }));
}

TEST_F(ProfileEditPageTest, ShowsTheStoredProfileAndWritesItBackWithTheChanges)
{
    const std::string homeBytes = HomeValue(Place("Porto", "PT", 41.15f, -8.61f));
    StoreExt({ { "name1", "Ana" }, { "name3", "Sousa" }, { "about", "Sailing\r\nand maps" }, { "sex", "2" },
               { "relstatus", "4" }, { "after", "5" }, { "dob_d", "15" }, { "dob_m", "6" }, { "dob_y", "1996" },
               { "dob_flags", "3" }, { "home", homeBytes },
               { "tags", Encode({ { "0", "sailing" }, { "1", "maps" } }) },
               { "urls", Encode({ { "0", "www.example.org" } }) } });
    ProfileEditPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page->FirstName().hwnd()), u"Ana");
    EXPECT_EQ(TextOf(page->Surname().hwnd()), u"Sousa");
    EXPECT_EQ(TextOf(page->About().hwnd()), u"Sailing\r\nand maps");
    EXPECT_EQ(Selected(page->Gender()), 2);
    EXPECT_EQ(Selected(page->Relationship()), 4);
    EXPECT_TRUE(page->Check(ProfileEditPage::Friendship).IsChecked());
    EXPECT_FALSE(page->Check(ProfileEditPage::Dating).IsChecked());
    EXPECT_TRUE(page->Check(ProfileEditPage::RelationshipBox).IsChecked());
    EXPECT_TRUE(page->Check(ProfileEditPage::HideDob).IsChecked());
    EXPECT_TRUE(page->Check(ProfileEditPage::HideAge).IsChecked());
    EXPECT_EQ(Selected(page->Day()), 15);
    EXPECT_EQ(Selected(page->Month()), 6);
    EXPECT_EQ(TextOf(page->Year().hwnd()), u"1996");
    // 14 June 2026: the 30th birthday is tomorrow.
    EXPECT_EQ(TextOf(page->AgeField().hwnd()), u"29");
    EXPECT_NE(TextOf(page->HometownField().hwnd()).find(u"Porto"), std::u16string::npos);
    EXPECT_EQ(Lines(page->Tags()), (std::vector<std::u16string> { u"sailing", u"maps" }));
    EXPECT_EQ(Lines(page->Websites()), (std::vector<std::u16string> { u"www.example.org" }));

    // A tag added, an empty row in the middle (as a row made elsewhere could be), hide age off, a web
    // site added and then every one removed.
    SetWindowTextW(page->TagEdit().hwnd(), u"kites");
    Press(page, page->AddTagButton());
    EXPECT_EQ(TextOf(page->TagEdit().hwnd()), u"");
    EXPECT_EQ(GetFocus(), page->TagEdit().hwnd());
    SetWindowTextW(page->TagEdit().hwnd(), u"");
    Press(page, page->AddTagButton());
    EXPECT_EQ(page->Tags().GetRows().size(), 3u) << "an empty edit adds no row";
    SharedHandle<ListItem> empty;
    SharedHandle<ListItem>::Create(empty, new ProfileLineItem(&page->Tags(), u"", true));
    page->Tags().GetRows().insert(page->Tags().GetRows().begin() + 1, empty);
    page->Check(ProfileEditPage::HideAge).SetChecked(false);
    SetWindowTextW(page->WebsiteEdit().hwnd(), u"example.net");
    Press(page, page->AddWebsiteButton());
    EXPECT_EQ(Lines(page->Websites()), (std::vector<std::u16string> { u"www.example.org", u"example.net" }));
    EXPECT_EQ(Lines(page->Tags()).size(), 4u) << "the web site's button adds to its own list";
    page->Websites().GetRows().clear();
    Choose(page, page->Gender(), 0);
    Confirm(Window());

    Entries stored = StoredExt();
    EXPECT_EQ(stored["name1"], "Ana");
    EXPECT_EQ(stored.count("name2"), 0u);
    EXPECT_EQ(stored["name3"], "Sousa");
    EXPECT_EQ(stored["about"], "Sailing\r\nand maps");
    EXPECT_EQ(stored.count("sex"), 0u);
    EXPECT_EQ(stored["relstatus"], "4");
    EXPECT_EQ(stored["after"], "5");
    EXPECT_EQ(stored["dob_d"], "15");
    EXPECT_EQ(stored["dob_m"], "6");
    EXPECT_EQ(stored["dob_y"], "1996");
    EXPECT_EQ(stored["dob_flags"], "2");
    EXPECT_EQ(stored["utc_offset"], "0");
    EXPECT_EQ(Decode(stored["tags"]), (Entries { { "0", "sailing" }, { "1", "maps" }, { "2", "kites" } }));
    EXPECT_EQ(stored.count("urls"), 0u) << "no web site rows: no entry";
    LocationData written {};
    written.size = sizeof written;
    QV_GetLocationData(OwnedDataMap::FromBytes(stored["home"]).Get(), &written);
    EXPECT_STREQ(written.name, "Porto");
    EXPECT_STREQ(written.country, "PT");
}

TEST_F(ProfileEditPageTest, TheDayListFollowsMonthAndYearAndTheAgeTheBirthday)
{
    ProfileEditPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Count(page->Day()), 32) << "no month: 31 days";
    Choose(page, page->Month(), 2);
    EXPECT_EQ(Count(page->Day()), 29) << "February without a year";
    Choose(page, page->Year(), page->YearBase() - 2000);
    EXPECT_EQ(Count(page->Day()), 30) << "2000 is a leap year";
    Choose(page, page->Year(), page->YearBase() - 2001);
    EXPECT_EQ(Count(page->Day()), 29);
    Choose(page, page->Month(), 4);
    EXPECT_EQ(Count(page->Day()), 31);
    Choose(page, page->Month(), 12);
    EXPECT_EQ(Count(page->Day()), 32);
    EXPECT_EQ(TextOf(page->AgeField().hwnd()), u"") << "no day yet";
    Choose(page, page->Day(), 14);
    Choose(page, page->Month(), 6);
    // Born 14 June 2001, today 14 June 2026.
    EXPECT_EQ(TextOf(page->AgeField().hwnd()), u"25");
    Choose(page, page->Day(), 15);
    EXPECT_EQ(TextOf(page->AgeField().hwnd()), u"24");
    Choose(page, page->Year(), 0);
    EXPECT_EQ(TextOf(page->AgeField().hwnd()), u"");

    // A stored year outside the list shows the blank entry.
    Close();
    StoreExt({ { "dob_y", "1930" } });
    page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page->Year()), 0);
}

TEST_F(ProfileEditPageTest, VisibilityShowsTheWidestLevelAndStoresTheChosenOne)
{
    ACLData record {};
    record.size = sizeof record;
    QV_GetACLData("ext", &record);
    record.contacts = 0;
    record.groups = 1;
    record.everyone = 0;
    uint64_t ids[] = { 11, 12 };
    record.ids = ids;
    record.idCount = 2;
    QV_SetACLData("ext", &record);
    ProfileEditPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page->Visibility()), 2);
    SendMessageW(page->Visibility().hwnd(), CB_SETCURSEL, 1, 0);
    Confirm(Window());
    ACLData stored {};
    stored.size = sizeof stored;
    ASSERT_EQ(QV_GetACLData("ext", &stored), 1);
    EXPECT_EQ(stored.contacts, 1);
    EXPECT_EQ(stored.groups, 0);
    EXPECT_EQ(stored.everyone, 0);
    EXPECT_EQ(stored.idCount, 2u) << "the user list is kept";
}

TEST_F(ProfileEditPageTest, Pictures)
{
    StoreExt({ { "name1", "Ana" }, { "name3", "Sousa" }, { "sex", "2" }, { "after", "3" }, { "dob_d", "15" },
               { "dob_m", "6" }, { "dob_y", "1996" },
               { "tags", Encode({ { "0", "sailing" }, { "1", "maps" } }) },
               { "urls", Encode({ { "0", "www.example.org" } }) } });
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        FreshScreen screen(size);
        ProfileEditPage* page = OpenPage();
        ASSERT_NE(page, nullptr);
        Picture("profile-edit-" + size.Name());
        Reveal(page->Websites().hwnd());
        Picture("profile-edit-lists-" + size.Name());
        Close();
    }
}

}
