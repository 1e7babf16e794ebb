// The user's own location page in the account's settings window while signed in: the own
// contact on the map and its address, and who may see the location, stored as the "loc" rights
// only when the choice changes; a picture at both sizes.
#include "OwnProfileFixture.h"

#include "accounts/MyLocationPage.h"

#include <api/Location.h>
#include <api/Profile.h>

#include <cstring>

namespace {

struct Rights {
    uint8_t contacts, groups, everyone;
};

class MyLocationPageTest : public OwnProfileTest {
protected:
    void StoreRights(Rights rights, std::vector<uint64_t> ids = {})
    {
        ACLData record {};
        record.size = sizeof record;
        QV_GetACLData("loc", &record);
        record.contacts = rights.contacts;
        record.groups = rights.groups;
        record.everyone = rights.everyone;
        record.ids = ids.data();
        record.idCount = static_cast<uint32_t>(ids.size());
        QV_SetACLData("loc", &record);
    }
    ACLData StoredRights()
    {
        ACLData record {};
        record.size = sizeof record;
        QV_GetACLData("loc", &record);
        return record;
    }
    void StoreLocation(const char* name, const char* country)
    {
        LocationData location {};
        location.size = sizeof location;
        location.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskName | kLocationMaskCountry;
        location.latitude = 38.72f;
        location.longitude = -9.14f;
        std::strcpy(location.name, name);
        std::strcpy(location.country, country);
        QV_SetLocationData(profile, &location, 1);
    }
};

TEST_F(MyLocationPageTest, ShowsTheOwnContactAndItsAddress)
{
    StoreLocation("Lisbon", "PT");
    MyLocationPage* page = OpenPage<MyLocationPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(TextOf(page->Address().hwnd()).find(u"Lisbon"), std::u16string::npos);
    ASSERT_EQ(page->Map().markers().size(), 1u);
    EXPECT_EQ(page->Map().zoom(), 12);
    EXPECT_FLOAT_EQ(page->Map().centreLatitude(), 38.72f);
}

TEST_F(MyLocationPageTest, WithoutAnOwnContactTheMapIsEmptyAndTheAddressBlank)
{
    QV_UnregisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary.Get()).c_str());
    StoreLocation("Lisbon", "PT");
    MyLocationPage* page = OpenPage<MyLocationPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->Map().markers().empty());
    EXPECT_EQ(TextOf(page->Address().hwnd()), u"");
}

TEST_F(MyLocationPageTest, AnEmptyAddressShowsUnknown)
{
    LocationData location {};
    location.size = sizeof location;
    location.mask = kLocationMaskAccuracy;
    location.accuracy = 100;
    QV_SetLocationData(profile, &location, 1);
    MyLocationPage* page = OpenPage<MyLocationPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page->Address().hwnd()), Phrase("unknown"));
}

struct LevelCase {
    const char* name;
    Rights stored;
    int shown;
};

class MyLocationLevelTest : public MyLocationPageTest, public ::testing::WithParamInterface<LevelCase> { };

TEST_P(MyLocationLevelTest, ShowsTheWidestLevelTheRightsGive)
{
    StoreRights(GetParam().stored);
    MyLocationPage* page = OpenPage<MyLocationPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page->Visibility()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Levels, MyLocationLevelTest,
                         ::testing::Values(LevelCase { "none", { 0, 0, 0 }, 0 },
                                           LevelCase { "contacts", { 1, 0, 0 }, 1 },
                                           LevelCase { "groupsOnly", { 0, 1, 0 }, 2 },
                                           LevelCase { "everyoneOnly", { 0, 0, 1 }, 3 },
                                           LevelCase { "all", { 1, 1, 1 }, 3 }),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(MyLocationPageTest, StoresANewLevelKeepingTheUserListAndNothingForTheSameOne)
{
    StoreRights({ 1, 1, 0 }, { 5, 6, 7 });
    MyLocationPage* page = OpenPage<MyLocationPage>();
    ASSERT_NE(page, nullptr);
    // The same level: the rights stay as they are (flags and ids untouched).
    page->Apply();
    ACLData same = StoredRights();
    EXPECT_EQ(same.groups, 1);
    EXPECT_EQ(same.idCount, 3u);

    SendMessageW(page->Visibility().hwnd(), CB_SETCURSEL, 1, 0);
    Confirm(Window());
    ACLData stored = StoredRights();
    EXPECT_EQ(stored.contacts, 1);
    EXPECT_EQ(stored.groups, 0);
    EXPECT_EQ(stored.everyone, 0);
    EXPECT_EQ(stored.idCount, 3u) << "the user list is kept";
}

TEST_F(MyLocationPageTest, Pictures)
{
    StoreLocation("Lisbon", "PT");
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        FreshScreen screen(size);
        ASSERT_NE(OpenPage<MyLocationPage>(), nullptr);
        Picture("my-location-" + size.Name());
        Close();
    }
}

}
