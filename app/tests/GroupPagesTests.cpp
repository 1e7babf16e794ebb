// The group properties dialog and its pages: the details page with the group's texts and its
// avatar file or icon, refilled on changes, the members page with the members and the user on the
// map, the title following a rename, the request for a newer avatar of a group of the user's own
// service only, and the main window's "properties" command that opens it on the user's contacts.
#include "MapFixture.h"
#include "ScreenSizes.h"

#include "contacts/GroupDetailsPage.h"
#include "contacts/GroupMembersPage.h"
#include "contacts/GroupPropertiesDialog.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <api/Connection.h>
#include <common/TextConversion.h>

#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// The dialog only shows the group: "ok" alone, a second, hidden "ok" beside it, and nothing to
// cancel.
TEST_F(GroupPagesTest, TheDialogsOnlySoftKeyIsOk)
{
    GroupPropertiesDialog& dialog = Open();
    const HWND window = dialog.hwnd();
    EXPECT_EQ(platform_test::SoftKeyText(window, 0), Utf8ToWide(QV_GetPhrase("ok")));
    EXPECT_EQ(platform_test::SoftKeyText(window, 1), u"");
    EXPECT_EQ(platform_test::MenuBarButtons(window),
              (std::vector<platform_test::MenuBarButton> { { IDOK, false }, { IDOK, true } }));
    ASSERT_TRUE(platform_test::PressSoftKey(window, 1));
    PlatformTest_RunUntilIdle();
    const bool open = IsWindow(window);
    if (!open)
        form = nullptr; // the dialog deleted itself
    EXPECT_TRUE(open) << "the right soft key is empty";
}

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
    QV_GetAvatarPath(service.key, "group8000000000123", path, sizeof path);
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


// The dialog itself: the avatar requests it makes, and the window that opens it.
class GroupPropertiesTest : public GroupPagesTest {
protected:
    GroupPropertiesTest() { QV_RegisterFunction(kFunctionGetAvatar, &GroupPropertiesTest::OnAvatarAsked, this); }
    ~GroupPropertiesTest() override
    {
        if (form)
            DestroyWindow(form->hwnd());
        form = nullptr;
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        QV_UnregisterFunction(kFunctionGetAvatar);
        platform_test::ResetShell();
    }
    GroupDetailsPage& Details() { return *DetailsOf(*form); }
    void SetGroup(uint32_t mask, ServiceHandle service, uint8_t avatarCached)
    {
        GroupData data {};
        data.size = sizeof data;
        data.mask = mask;
        data.service = service;
        data.avatarCached = avatarCached;
        QV_SetGroupData(group, &data);
    }
    static intptr_t OnAvatarAsked(void* context, void* parameter)
    {
        static_cast<GroupPropertiesTest*>(context)->asked.push_back(*static_cast<AvatarRequestRecord*>(parameter));
        return 1;
    }

    std::vector<AvatarRequestRecord> asked;
};

TEST_F(GroupPropertiesTest, TwoTabsShowTheGroupAndFollowARenameWithoutReopening)
{
    FreshScreen screen { kScreenSizes[0] };
    GroupPropertiesDialog& shown = Open();
    ASSERT_EQ(shown.Pages().size(), 2u);
    EXPECT_STREQ(shown.Pages()[0]->GetTitleKey(), "general");
    EXPECT_STREQ(shown.Pages()[1]->GetTitleKey(), "location");
    EXPECT_EQ(Text(shown.hwnd()), "hikers");
    EXPECT_EQ(Text(Details().nameText()), "hikers");
    EXPECT_EQ(Text(Details().idText()), std::string("8000000000123"));
    EXPECT_EQ(platform_test::SoftKeyText(shown.hwnd(), 0), Utf8ToWide(QV_GetPhrase("ok")));
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    EXPECT_TRUE(PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/group-properties-240x320.png").c_str()));

    GroupData renamed {};
    renamed.size = sizeof renamed;
    renamed.mask = kGroupMaskName;
    renamed.name = "mountaineers";
    QV_SetGroupData(group, &renamed);
    EXPECT_EQ(Text(shown.hwnd()), "mountaineers");
    EXPECT_EQ(Text(Details().nameText()), "mountaineers");

    // "ok" closes it: nothing on the pages is stored.
    HWND window = shown.hwnd();
    form = nullptr;
    ASSERT_TRUE(platform_test::PressSoftKey(window, 0));
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(GroupPropertiesTest, ANewerAvatarIsAskedForOnlyForAGroupOfTheUsersOwnServiceWithOneStored)
{
    OwnedService primary(QV_GetPrimaryService());
    ServiceTypeData typeData {};
    typeData.size = sizeof typeData;
    ServiceData bridgedData {};
    bridgedData.size = sizeof bridgedData;
    bridgedData.mask = kServiceMaskUserName;
    bridgedData.userName = "bridged";
    OwnedService bridged(QV_CreateService(&bridgedData));
    struct Case {
        const char* name;
        ServiceHandle service;
        uint8_t avatarCached;
        long showAvatars;
        bool asked;
    };
    const Case cases[] = {
        { "own service, avatar stored", primary.Get(), 1, 1, true },
        { "nothing stored yet", primary.Get(), 0, 1, false },
        { "avatars off", primary.Get(), 1, 0, false },
        { "a bridged service's group", bridged.Get(), 1, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        QV_SetSettingLong(kSettingShowAvatars, c.showAvatars);
        SetGroup(kGroupMaskService | kGroupMaskAvatarCached, c.service, c.avatarCached);
        Open();
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].id, 8000000000123LL);
            EXPECT_EQ(asked[0].isGroup, 1);
            EXPECT_EQ(asked[0].size, 0);
        }
        DestroyWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
        form = nullptr;
    }
    QV_SetSettingLong(kSettingShowAvatars, 1);
}

TEST_F(GroupPropertiesTest, TheMainWindowsPropertiesCommandOpensTheDialogOnTheUsersContacts)
{
    QV_SetSettingString("connection.user", "demo");
    MainWindow* main = GetMainWindow();
    SendMessageW(main->hwnd(), WM_COMMAND, MainWindow::kCommandGroupProperties, 0);
    PlatformTest_RunUntilIdle();
    auto* opened = dynamic_cast<GroupPropertiesDialog*>(
        static_cast<Window*>(GetPropW(GetForegroundWindow(), u"Yarvo")));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(IsWindowVisible(opened->hwnd()));
    EXPECT_EQ(QV_GetGroupID(opened->Group()), 0);
    form = opened;
}

}
