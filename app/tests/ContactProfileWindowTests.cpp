// A contact's profile window, opened as the contact menu's "properties" opens it: the title, the
// general page's account fields and privilege tags, the public profile on the about page
// (birthday, age, local time, lists, hometown), the location page, the nickname the user types
// kept over the minute's refresh and stored on "ok"; pictures at both sizes.
#include "OwnProfileFixture.h"
#include "TestNetwork.h"

#include "contacts/ContactList.h"
#include "contacts/ContactProfilePages.h"
#include "contacts/ContactProfileWindow.h"
#include "contacts/ProfileLineItem.h"
#include "map/LocationDetailsForm.h"

#include <api/HomeWindow.h>
#include <api/Location.h>

#include <cstring>
#include <map>

namespace {

class ContactProfileTest : public OwnProfileTest {
protected:
    ContactProfileTest()
    {
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskId | kContactMaskService | kContactMaskNickname | kContactMaskUserName
            | kContactMaskStatusMessage | kContactMaskUserData | kContactMaskPrivileges | kContactMaskDeviceType
            | kContactMaskCustomNickname;
        data.id = 4242;
        data.service = primary.Get();
        data.nickname = "Alice";
        data.userName = "";
        data.customNickname = "";
        data.statusMessage = "At the lake";
        data.deviceType = 3;
        data.privileges = 0x100000 | 0x800 | 0x1000;
        userData = OwnedDataMap::New();
        data.userData = userData.Get();
        alice.Reset(QV_CreateContact(&data));
    }
    ~ContactProfileTest() override
    {
        for (HWND window : opened) {
            if (IsWindow(window))
                DestroyWindow(window);
        }
        PlatformTest_RunUntilIdle();
    }

    void StoreExt(const Entries& entries)
    {
        const std::string bytes = Encode(entries);
        QV_SetDataMapEntry(userData.Get(), "ext", bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // A window for the contact, as "properties" makes it.
    ContactProfileWindow* OpenProfile()
    {
        auto* window = new ContactProfileWindow(mainWindow->hwnd());
        window->SetContact(alice.Get());
        window->Show();
        PlatformTest_RunUntilIdle();
        opened.push_back(window->hwnd());
        return window;
    }
    template <class Page>
    static Page* PageOf(ContactProfileWindow* window)
    {
        for (const SharedHandle<SettingsPage>& page : window->Pages()) {
            if (auto* found = dynamic_cast<Page*>(page.Get()))
                return found;
        }
        return nullptr;
    }

    OwnedDataMap userData;
    OwnedContact alice;
    std::vector<HWND> opened;
};

// "Contact/Properties" is the contact list's: it lives as long as the list.
class ContactPropertiesTest : public ContactProfileTest {
protected:
    ContactPropertiesTest() { GetContactList(); }
    ~ContactPropertiesTest() override { DeleteComponent(Components().contactList); }
};

TEST_F(ContactPropertiesTest, PropertiesOpensAWindowPerCallOverTheActiveWindowTitledByTheContact)
{
    ASSERT_EQ(GetActiveWindow(), mainWindow->hwnd());
    EXPECT_EQ(QV_CallFunction(kFunctionContactProperties, alice.Get()), 0) << "the answer means nothing";
    PlatformTest_RunUntilIdle();
    HWND first = FindWindowW(nullptr, u"Alice");
    ASSERT_NE(first, nullptr);
    opened.push_back(first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(GetWindow(first, GW_OWNER), mainWindow->hwnd());
    // An empty custom nickname leaves the nickname as the title; a set one replaces it.
    QV_SetCustomNicknameForContact(alice.Get(), "Ali");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(TextOf(first), u"Ali");
    ASSERT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(QV_CallFunction(kFunctionContactProperties, alice.Get()), 0);
    PlatformTest_RunUntilIdle();
    HWND second = nullptr;
    for (HWND window = FindWindowW(nullptr, u"Ali"); window; window = GetWindow(window, GW_HWNDNEXT))
        if (window != first && TextOf(window) == u"Ali")
            second = window;
    ASSERT_NE(second, nullptr);
    opened.push_back(second);
    EXPECT_EQ(GetWindow(second, GW_OWNER), first) << "over the window the user was in";
    // Closing one leaves the other following the contact.
    DestroyWindow(second);
    PlatformTest_RunUntilIdle();
    QV_SetCustomNicknameForContact(alice.Get(), "");
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(TextOf(first), u"Alice");

    DeleteComponent(Components().contactList);
    EXPECT_EQ(QV_GetFunctionProcAddress(kFunctionContactProperties, nullptr, nullptr), 0) << "gone with the list";
}

TEST_F(ContactProfileTest, GeneralPageShowsTheAccountAndThePrivilegesTheUserMaySee)
{
    ContactProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Pages().size(), 3u);
    auto* general = PageOf<ContactGeneralPage>(window);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(TextOf(general->FieldEdit(ContactGeneralPage::Nickname).hwnd()), u"Alice");
    EXPECT_EQ(TextOf(general->FieldEdit(ContactGeneralPage::StatusMessage).hwnd()), u"At the lake");
    EXPECT_EQ(TextOf(general->FieldEdit(ContactGeneralPage::UserId).hwnd()), Phrase("application name") + u": 4242");
    EXPECT_EQ(TextOf(general->FieldEdit(ContactGeneralPage::Device).hwnd()), Phrase("mobile"));
    // The tester tag is for staff eyes only.
    EXPECT_EQ(Lines(general->Tags()), (std::vector<std::u16string> { Phrase("staff"), Phrase("premium account") }));
    QV_SetVariantLong(kVariantPrivileges, 0x1000);
    window->Refresh();
    EXPECT_EQ(Lines(general->Tags()),
              (std::vector<std::u16string> { Phrase("tester"), Phrase("staff"), Phrase("premium account") }));
    QV_SetVariantLong(kVariantPrivileges, 0);
}

// A contact of a bridged service: its user id names the network as the server does, and no
// device is shown.
TEST_F(ContactProfileTest, ABridgedContactsUserIdNamesItsNetworkByItsCode)
{
    TestNetwork network("testnet", "demo@testnet", "Test network");
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskService | kContactMaskNickname | kContactMaskUserName;
    data.service = network.Service();
    data.nickname = "Bob";
    data.userName = "bob@testnet";
    OwnedContact bob(QV_CreateContact(&data));

    auto* window = new ContactProfileWindow(mainWindow->hwnd());
    opened.push_back(window->hwnd());
    window->SetContact(bob.Get());
    window->Show();
    PlatformTest_RunUntilIdle();
    auto* general = PageOf<ContactGeneralPage>(window);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(TextOf(general->FieldEdit(ContactGeneralPage::UserId).hwnd()), u"testnet: bob@testnet");
    EXPECT_EQ(TextOf(general->FieldEdit(ContactGeneralPage::Device).hwnd()), u"");
    DestroyWindow(window->hwnd());
    PlatformTest_RunUntilIdle();
    bob.Reset();
}

TEST_F(ContactProfileTest, ATypedNicknameSurvivesTheRefreshAndOkStoresIt)
{
    ContactProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    auto* general = PageOf<ContactGeneralPage>(window);
    HWND edit = general->FieldEdit(ContactGeneralPage::CustomNickname).hwnd();
    EXPECT_EQ(TextOf(edit), u"");
    SetWindowTextW(edit, u"Ali");
    platform::simulator::AdvanceClock(ContactProfileWindow::kRefreshInterval + 10);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(TextOf(edit), u"Ali");
    ASSERT_TRUE(platform_test::PressSoftKey(window->hwnd(), 0));
    PlatformTest_RunUntilIdle();
    ContactData data {};
    data.size = sizeof data;
    QV_GetContactData(alice.Get(), &data);
    EXPECT_STREQ(data.customNickname, "Ali");
    EXPECT_FALSE(IsWindow(opened.back())) << "ok closes the window";
}

struct Requests {
    std::vector<int64_t> profiles, avatars;
    static intptr_t OnProfile(void* context, void* parameter)
    {
        static_cast<Requests*>(context)->profiles.push_back(*static_cast<int64_t*>(parameter));
        return 1;
    }
    static intptr_t OnAvatar(void* context, void* parameter)
    {
        static_cast<Requests*>(context)->avatars.push_back(static_cast<AvatarRequestRecord*>(parameter)->id);
        return 1;
    }
};

TEST_F(ContactProfileTest, AsksForTheProfileAndANewerAvatarUnlessAvatarsAreHidden)
{
    Requests requests;
    const std::string profileFunction = ServiceFunctionName(kServiceRequestProfile, primary.Get());
    QV_RegisterFunction(profileFunction.c_str(), &Requests::OnProfile, &requests);
    QV_RegisterFunction(kFunctionGetAvatar, &Requests::OnAvatar, &requests);
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskAvatarCached;
    data.avatarCached = 1;
    QV_SetContactData(alice.Get(), &data, 1);
    DestroyWindow(OpenProfile()->hwnd());
    EXPECT_EQ(requests.profiles, (std::vector<int64_t> { 4242 }));
    // The avatar control may ask as well; every request is for this contact.
    ASSERT_FALSE(requests.avatars.empty());
    EXPECT_EQ(std::count(requests.avatars.begin(), requests.avatars.end(), 4242), std::ssize(requests.avatars));
    const size_t asked = requests.avatars.size();
    QV_SetSettingLong(kSettingShowAvatars, 0);
    DestroyWindow(OpenProfile()->hwnd());
    EXPECT_EQ(requests.profiles.size(), 2u);
    EXPECT_EQ(requests.avatars.size(), asked) << "avatars hidden: none asked";
    QV_UnregisterFunction(profileFunction.c_str());
    QV_UnregisterFunction(kFunctionGetAvatar);
}

struct BirthdayCase {
    const char* name;
    const char* flags;
    const char* year;
    bool dateShown, yearShown, ageShown;
};

class ContactBirthdayTest : public ContactProfileTest, public ::testing::WithParamInterface<BirthdayCase> { };

TEST_P(ContactBirthdayTest, ShowsTheDateAndAgeTheFlagsAllow)
{
    const BirthdayCase& test = GetParam();
    StoreExt({ { "dob_d", "5" }, { "dob_m", "3" }, { "dob_y", test.year }, { "dob_flags", test.flags } });
    ContactProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    auto* about = PageOf<ContactAboutPage>(window);
    const std::u16string date = TextOf(about->FieldEdit(ContactAboutPage::Dob).hwnd());
    EXPECT_EQ(!date.empty(), test.dateShown) << WideToUtf8(date);
    EXPECT_EQ(date.find(u"1990") != std::u16string::npos, test.yearShown) << WideToUtf8(date);
    if (test.dateShown) {
        EXPECT_NE(date.find(u"5"), std::u16string::npos);
    }
    // 14 June 2026: the birthday in March is past.
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::Age).hwnd()), test.ageShown ? u"36" : u"");
}

INSTANTIATE_TEST_SUITE_P(Flags, ContactBirthdayTest,
                         ::testing::Values(BirthdayCase { "public", "0", "1990", true, true, true },
                                           BirthdayCase { "yearPrivate", "1", "1990", true, false, false },
                                           BirthdayCase { "datePrivate", "2", "1990", false, false, true },
                                           BirthdayCase { "noYear", "0", "0", true, false, false }),
                         [](const ::testing::TestParamInfo<BirthdayCase>& info) { return std::string(info.param.name); });

TEST_F(ContactProfileTest, AboutPageShowsTheProfileAndLocalTime)
{
    const std::string homeBytes = HomeValue(Place("Porto", "PT", 41.15f, -8.61f));
    StoreExt({ { "name1", "Alice" }, { "name3", "Moreira" }, { "sex", "2" }, { "relstatus", "9" }, { "after", "5" },
               { "dob_d", "20" }, { "dob_m", "6" }, { "dob_y", "2000" }, { "utc_offset", "90" }, { "home", homeBytes },
               { "tags", Encode({ { "0", "kites" }, { "1", "maps" } }) },
               { "urls", Encode({ { "0", "www.example.org" } }) } });
    ContactProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    auto* about = PageOf<ContactAboutPage>(window);
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::FirstName).hwnd()), u"Alice");
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::Surname).hwnd()), u"Moreira");
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::Gender).hwnd()), Phrase("female"));
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::Relationship).hwnd()), u"") << "unknown value";
    EXPECT_TRUE(about->LookingFor(0).IsChecked());
    EXPECT_FALSE(about->LookingFor(1).IsChecked());
    EXPECT_TRUE(about->LookingFor(2).IsChecked());
    EXPECT_FALSE(about->LookingFor(3).IsChecked());
    // Birthday later this year: one less than the difference of the years.
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::Age).hwnd()), u"25");
    // Noon UTC, 90 minutes east.
    const std::u16string time = TextOf(about->FieldEdit(ContactAboutPage::LocalTime).hwnd());
    EXPECT_NE(time.find(u"13:30"), std::u16string::npos) << WideToUtf8(time);
    EXPECT_NE(TextOf(about->Hometown().hwnd()).find(u"Porto"), std::u16string::npos);
    EXPECT_TRUE(IsWindowEnabled(about->ViewMap().hwnd()));
    about->OnCommand(window->hwnd(), 0, about->ViewMap().hwnd(), 0);
    PlatformTest_RunUntilIdle();
    LocationDetailsForm* details = Components().locationDetailsForm;
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(IsWindowVisible(details->hwnd()));
    EXPECT_NE(TextOf(details->addressText()).find(u"Porto"), std::u16string::npos);
    DestroyWindow(details->hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Lines(about->Tags()), (std::vector<std::u16string> { u"kites", u"maps" }));
    EXPECT_EQ(Lines(about->Websites()), (std::vector<std::u16string> { u"www.example.org" }));

    // A profile change arrives: the page follows it; without an offset no local time.
    StoreExt({ { "name1", "Alicia" } });
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskStatusMessage;
    data.statusMessage = "Back home";
    QV_SetContactData(alice.Get(), &data, 0);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::FirstName).hwnd()), u"Alicia");
    EXPECT_EQ(TextOf(about->FieldEdit(ContactAboutPage::LocalTime).hwnd()), u"");
    EXPECT_FALSE(IsWindowEnabled(about->ViewMap().hwnd()));
}

TEST_F(ContactProfileTest, LocationPageShowsTheContactAndItsAddress)
{
    LocationData where = Place("Braga", "PT", 41.55f, -8.42f);
    QV_SetLocationData(userData.Get(), &where, 1);
    ContactProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    auto* page = PageOf<ContactLocationPage>(window);
    EXPECT_NE(TextOf(page->Address().hwnd()).find(u"Braga"), std::u16string::npos);
    ASSERT_EQ(page->Map().markers().count(alice.Get()), 1u);
    EXPECT_EQ(page->Map().zoom(), 12);
}

TEST_F(ContactProfileTest, Pictures)
{
    StoreExt({ { "name1", "Alice" }, { "name3", "Moreira" }, { "sex", "2" }, { "after", "5" }, { "dob_d", "20" },
               { "dob_m", "6" }, { "dob_y", "2000" }, { "utc_offset", "60" },
               { "tags", Encode({ { "0", "kites" }, { "1", "maps" } }) } });
    LocationData where = Place("Braga", "PT", 41.55f, -8.42f);
    QV_SetLocationData(userData.Get(), &where, 1);
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        FreshScreen screen(size);
        ContactProfileWindow* window = OpenProfile();
        ASSERT_NE(window, nullptr);
        Picture("contact-profile-general-" + size.Name());
        window->Strip().SelectTab(1);
        Picture("contact-profile-about-" + size.Name());
        window->Strip().SelectTab(2);
        Picture("contact-profile-location-" + size.Name());
        DestroyWindow(window->hwnd());
        PlatformTest_RunUntilIdle();
    }
}

}
