// The group properties pages in their dialog: the details page with
// the group's texts and its avatar file or icon, refilled on changes, and the members page with
// the members and the user on the map.
#include "MapFixture.h"
#include "ScreenSizes.h"

#include "contacts/GroupDetailsPage.h"
#include "contacts/GroupMembersPage.h"
#include "contacts/GroupPropertiesDialog.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <platform/DeviceSimulator.h>
#include <platform_test.h>

#include <cstdio>
#include <filesystem>

namespace {

GroupDetailsPage* DetailsOf(GroupPropertiesDialog& dialog)
{
    return dynamic_cast<GroupDetailsPage*>(dialog.Pages().at(0).Get());
}

GroupMembersPage* MembersOf(GroupPropertiesDialog& dialog)
{
    return dynamic_cast<GroupMembersPage*>(dialog.Pages().at(1).Get());
}

std::string Text(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return WideToUtf8(text);
}

class GroupPagesTest : public MapFormTest {
protected:
    GroupPagesTest()
    {
        group = QV_GetGroup(8000000000123LL, 1);
        GroupData data {};
        data.size = sizeof data;
        data.mask = kGroupMaskName | kGroupMaskDescription;
        data.name = "hikers";
        data.description = "Walks in the Alps";
        QV_SetGroupData(group, &data);
    }
    ~GroupPagesTest() override
    {
        if (form)
            DestroyWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
        QV_ReleaseGroup(group);
    }
    GroupPropertiesDialog& Open()
    {
        form = new GroupPropertiesDialog(nullptr);
        form->SetGroup(group);
        form->Show();
        PlatformTest_RunUntilIdle();
        return *form;
    }

    GroupHandle group { nullptr };
    GroupPropertiesDialog* form { nullptr };
};

TEST_F(GroupPagesTest, DetailsShowTheGroupsTextsAndFollowARename)
{
    GroupPropertiesDialog& dialog = Open();
    GroupDetailsPage& details = *DetailsOf(dialog);
    EXPECT_EQ(Text(details.nameText()), "hikers");
    EXPECT_EQ(Text(details.descriptionText()), "Walks in the Alps");
    EXPECT_EQ(Text(details.idText()), "8000000000123");
    // No avatar file: the group's icon.
    EXPECT_NE(details.avatar().Icon(), nullptr);
    EXPECT_EQ(details.avatar().IconSize(), 44);
    EXPECT_EQ(details.avatar().GetImage(), nullptr);
    // The dialog's own heading until a tab is chosen.
    EXPECT_EQ(WideToUtf8(dialog.Heading()), QV_GetPhrase("group properties"));

    GroupData renamed {};
    renamed.size = sizeof renamed;
    renamed.mask = kGroupMaskName;
    renamed.name = "mountaineers";
    QV_SetGroupData(group, &renamed);
    EXPECT_EQ(Text(details.nameText()), "mountaineers");
}

TEST_F(GroupPagesTest, AnAvatarFileOfTheNativeServiceReplacesTheIconUnlessAvatarsAreOff)
{
    // The group on the native service, with an avatar file stored where the cache keeps it.
    OwnedService primary(QV_GetPrimaryService());
    ASSERT_TRUE(primary);
    GroupData data {};
    data.size = sizeof data;
    data.mask = kGroupMaskService;
    data.service = primary.Get();
    QV_SetGroupData(group, &data);
    ServiceData service {};
    service.size = sizeof service;
    QV_GetServiceData(primary.Get(), &service);
    char path[MAX_PATH] = {};
    QV_GetAvatarPath(service.key, "group8000000000123", path);
    const std::string picture = TileBytes(RGB(40, 120, 200));
    ASSERT_TRUE(testdevice::WriteDeviceFile(Utf8ToWide(path).c_str(), picture));

    QV_SetSettingLong(kSettingShowAvatars, 0);
    GroupPropertiesDialog& dialog = Open();
    EXPECT_EQ(DetailsOf(dialog)->avatar().GetImage(), nullptr);
    EXPECT_NE(DetailsOf(dialog)->avatar().Icon(), nullptr);

    QV_SetSettingLong(kSettingShowAvatars, 1);
    DetailsOf(dialog)->Fill();
    ASSERT_NE(DetailsOf(dialog)->avatar().GetImage(), nullptr);
    EXPECT_EQ(DetailsOf(dialog)->avatar().Icon(), nullptr);
    // Taller than the icon: laid out again over more rows.
    EXPECT_GT(DetailsOf(dialog)->avatar().GetPreferredHeight(), 44);
}

TEST_F(GroupPagesTest, MembersAreMarkedOnTheMapAndFollowTheGroup)
{
    ContactHandle anna = AddContact("anna", 46.56f, 7.98f, 30);
    ContactHandle ben = AddContact("ben", 46.62f, 8.04f, 200);
    QV_AddGroupMember(group, anna);
    GroupPropertiesDialog& dialog = Open();
    MapView& map = MembersOf(dialog)->map();
    EXPECT_EQ(map.group(), group);
    EXPECT_EQ(map.markers().size(), 1u);
    QV_AddGroupMember(group, ben);
    EXPECT_EQ(map.markers().size(), 2u);

    // The second tab shows the map over the page area.
    dialog.Strip().SelectTab(1);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(map.hwnd()));
    EXPECT_EQ(WideToUtf8(dialog.Heading()), QV_GetPhrase("browse members"));
}

TEST_F(GroupPagesTest, Pictures)
{
    ContactHandle anna = AddContact("anna", 46.56f, 7.98f, 300);
    ContactHandle ben = AddContact("ben", 46.58f, 8.02f, 200);
    QV_AddGroupMember(group, anna);
    QV_AddGroupMember(group, ben);
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        FreshScreen screen(size);
        GroupPropertiesDialog& dialog = Open();
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        dialog.Redraw(true);
        EXPECT_TRUE(PlatformTest_SaveScreenshot(
            (std::string(YARVO_GALLERY_DIR) + "/group-details-" + size.Name() + ".png").c_str()));
        dialog.Strip().SelectTab(1);
        PlatformTest_RunUntilIdle();
        MapView& map = MembersOf(dialog)->map();
        map.SetZoom(13);
        map.SetCentre(46.57f, 8.0f);
        map.SelectContact(anna);
        map.ConstrainView();
        InvalidateRect(map.hwnd(), nullptr, FALSE);
        UpdateWindow(map.hwnd());
        DeliverTiles(map.drawList());
        dialog.Redraw(true);
        EXPECT_TRUE(PlatformTest_SaveScreenshot(
            (std::string(YARVO_GALLERY_DIR) + "/group-members-" + size.Name() + ".png").c_str()));
        DestroyWindow(dialog.hwnd());
        form = nullptr;
        PlatformTest_RunUntilIdle();
    }
}

}
