// The group properties dialog: its two tabs over one group, the title and the pages following a
// rename, the request for a newer avatar of a group of the user's own service only, and the main
// window's "properties" command that opens it on the user's contacts.
#include "MapFixture.h"
#include "ScreenSizes.h"

#include "contacts/GroupDetailsPage.h"
#include "contacts/GroupPropertiesDialog.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <api/Connection.h>
#include <common/TextConversion.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int64_t kGroupId = 8000000000456LL;

std::string Text(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return WideToUtf8(text);
}

class GroupPropertiesTest : public MapFormTest {
protected:
    GroupPropertiesTest()
    {
        group = QV_GetGroup(kGroupId, 1);
        GroupData data {};
        data.size = sizeof data;
        data.mask = kGroupMaskName | kGroupMaskDescription;
        data.name = "hikers";
        data.description = "Walks in the Alps";
        QV_SetGroupData(group, &data);
        QV_RegisterFunction(kFunctionGetAvatar, &GroupPropertiesTest::OnAvatarAsked, this);
    }
    ~GroupPropertiesTest() override
    {
        if (dialog)
            DestroyWindow(dialog->hwnd());
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        QV_UnregisterFunction(kFunctionGetAvatar);
        QV_ReleaseGroup(group);
        platform_test::ResetShell();
    }

    GroupPropertiesDialog& Open()
    {
        dialog = new GroupPropertiesDialog(nullptr);
        dialog->SetGroup(group);
        dialog->Show();
        PlatformTest_RunUntilIdle();
        return *dialog;
    }
    GroupDetailsPage& Details() { return *dynamic_cast<GroupDetailsPage*>(dialog->Pages().at(0).Get()); }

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

    GroupHandle group { nullptr };
    GroupPropertiesDialog* dialog { nullptr };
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
    EXPECT_EQ(Text(Details().idText()), std::to_string(kGroupId));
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
    dialog = nullptr;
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
            EXPECT_EQ(asked[0].id, kGroupId);
            EXPECT_EQ(asked[0].isGroup, 1);
            EXPECT_EQ(asked[0].size, 0);
        }
        DestroyWindow(dialog->hwnd());
        PlatformTest_RunUntilIdle();
        dialog = nullptr;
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
    dialog = opened;
}

}
