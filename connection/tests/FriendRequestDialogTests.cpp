// The friend-request row and dialog made in the test program, on a service of the test's own whose
// answering functions record their calls: the row's subtitle, the dialog without its page, and the
// dialog's pages in every theme at both screen sizes, written as pictures to look at:
// gallery/friendrequest-<page>-<theme>-<width>x<height>.png in the build folder.
#include "../../common/tests/TestDevice.h"
#include "StandInHome.h"

#include "FriendRequest.h"
#include "FriendRequestDialog.h"
#include "FriendRequestItem.h"
#include "ModuleInstance.h"

#include <api/Api.h>
#include <api/Connection.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/WizardForm.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr uint64_t kRequestId = 1005;

class FriendRequestWindowTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        // Earlier sessions of this process may have asked for the section without a home window.
        FriendRequestItem::ForgetSection();
        SetConnectionModule(GetModuleHandleW(nullptr));
        home = std::make_unique<StandInHome>();
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskUserName | kServiceMaskState;
        record.userName = "demo";
        record.state = 1;
        service.Reset(QV_CreateService(&record));
        QV_RegisterFunction(ServiceFunctionName(kServiceAcceptContact, service.Get()).c_str(),
                            &FriendRequestWindowTest::OnAccept, this);
        QV_RegisterFunction(ServiceFunctionName(kServiceAddContact, service.Get()).c_str(),
                            &FriendRequestWindowTest::OnAdd, this);
    }

    void TearDown() override
    {
        requests.reset();
        FriendRequestItem::ForgetSection();
        contact.Reset();
        service.Reset();
        home.reset();
        SetConnectionModule(nullptr);
        QV_API_Cleanup();
        DeviceTest::TearDown();
    }

    OwnedContact MakeContact(const char* userName, const char* nickname, const char* customNickname)
    {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskService | kContactMaskId | kContactMaskUserName | kContactMaskNickname
            | kContactMaskCustomNickname;
        record.service = service.Get();
        record.id = static_cast<int64_t>(kRequestId);
        record.userName = userName;
        record.nickname = nickname;
        record.customNickname = customNickname;
        return OwnedContact(QV_CreateContact(&record));
    }

    FriendRequest& AddRequest(const char* message, const char* nickname = "Carol", const char* customNickname = "")
    {
        contact = MakeContact("carol", nickname, customNickname);
        requests = std::make_unique<FriendRequestList>(service.Get());
        requests->Add(kRequestId, message, contact.Get());
        return *requests->Find(kRequestId);
    }

    static intptr_t OnAccept(void* context, void* parameter)
    {
        static_cast<FriendRequestWindowTest*>(context)->accepted.push_back(
            static_cast<ContactAnswerRecord*>(parameter)->accepted);
        return 1;
    }
    static intptr_t OnAdd(void* context, void* parameter)
    {
        auto* self = static_cast<FriendRequestWindowTest*>(context);
        const auto* record = static_cast<TextRequestRecord*>(parameter);
        self->addCallback = record->callback;
        self->addUserData = record->userData;
        return 1;
    }
    void AnswerAdd(int64_t code)
    {
        RequestResult result { code, nullptr };
        ASSERT_NE(addCallback, nullptr);
        addCallback(addUserData, &result);
    }

    static HWND DialogWindow() { return FindWindowW(nullptr, u"friend request"); }

    std::unique_ptr<StandInHome> home;
    OwnedService service;
    OwnedContact contact;
    std::unique_ptr<FriendRequestList> requests;
    std::vector<int> accepted;
    RequestCallback addCallback { nullptr };
    void* addUserData { nullptr };
};

struct SubtitleCase {
    const char* message;
    const char* customNickname;
    const char* nickname;
    const char* subtitle;
};

class FriendRequestSubtitleTest : public FriendRequestWindowTest, public ::testing::WithParamInterface<SubtitleCase> { };

TEST_P(FriendRequestSubtitleTest, TheMessageElseTheCustomNicknameElseTheNickname)
{
    AddRequest(GetParam().message, GetParam().nickname, GetParam().customNickname);
    StandInHome::Row* row = home->RowTitled("carol");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtitle, GetParam().subtitle);
}

INSTANTIATE_TEST_SUITE_P(Rows, FriendRequestSubtitleTest,
                         ::testing::Values(SubtitleCase { "Hi there", "Caz", "Carol", "Hi there" },
                                           SubtitleCase { "", "Caz", "Carol", "Caz" },
                                           SubtitleCase { "", "", "Carol", "Carol" }));

TEST_F(FriendRequestWindowTest, DestroyingAnyRequestClosesTheDialog)
{
    FriendRequest& request = AddRequest("Hi");
    OwnedContact other = MakeContact("dora", "Dora", "");
    requests->Add(1006, "me too", other.Get());
    request.Item()->OpenDialog();
    ASSERT_NE(DialogWindow(), nullptr);
    requests->Remove(1006);
    EXPECT_EQ(DialogWindow(), nullptr);
    EXPECT_EQ(home->RowCount(), 1u);
}

TEST_F(FriendRequestWindowTest, ADialogPastItsPageOutlivesItsRequestAndStillLearnsTheOutcome)
{
    FriendRequest& request = AddRequest("Hi");
    request.Item()->OpenDialog();
    HWND dialog = DialogWindow();
    ASSERT_NE(dialog, nullptr);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(accepted, (std::vector<int> { 1 }));
    requests->Remove(kRequestId);
    ASSERT_TRUE(IsWindow(dialog));
    AnswerAdd(2);
    auto* form = static_cast<WizardForm*>(static_cast<Window*>(GetPropW(dialog, u"Yarvo")));
    EXPECT_EQ(form->heading(), u"error");
    // Another request opening the dialog replaces it.
    FriendRequest& next = AddRequest("again");
    next.Item()->OpenDialog();
    EXPECT_FALSE(IsWindow(dialog));
    DestroyWindow(DialogWindow());
}

TEST_F(FriendRequestWindowTest, OkBeforeThePageExistsFails)
{
    FriendRequestDialog* dialog = FriendRequestDialog::Instance();
    dialog->Show();
    std::u16string text;
    std::u16string caption;
    {
        ModalScript script;
        script.Then([&] {
            if (!platform_test::MessageBoxWindow())
                return false;
            text = platform_test::MessageBoxText();
            caption = platform_test::MessageBoxCaption();
            return platform_test::AnswerMessageBox(IDOK);
        });
        SendMessageW(dialog->hwnd(), WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(text, u"failed");
    EXPECT_EQ(caption, u"error");
    EXPECT_TRUE(accepted.empty());
    DestroyWindow(dialog->hwnd());
}

// The dialog on each of its pages, in every theme at both screen sizes.
TEST_F(FriendRequestWindowTest, GalleryOfTheDialogsPages)
{
    const std::filesystem::path folder = YARVO_GALLERY_DIR;
    std::filesystem::create_directories(folder);
    QV_SetVariantString("my_profile/privileges", "1050624");
    struct Size {
        int width, height, dpi;
    };
    for (const Size& size : { Size { 240, 320, 96 }, Size { 480, 640, 192 } }) {
        testdevice::ScreenScope screen(size.width, size.height, size.dpi, u"PocketPC");
        if (HWND bar = FindWindowW(u"HHTaskBar", nullptr))
            DestroyWindow(bar);
        ResetFonts();
        ThemeManager* manager = GetThemeManager();
        for (uint32_t index = 0; index < manager->ThemeCount(); ++index) {
            manager->SelectTheme(index);
            char themeName[260] = {};
            manager->GetThemeName(index, themeName, sizeof themeName);
            const std::string suffix = std::string("-") + themeName + "-" + std::to_string(size.width) + "x"
                + std::to_string(size.height) + ".png";
            auto shoot = [&](const char* page) {
                PlatformTest_RunUntilIdle();
                EXPECT_TRUE(PlatformTest_SaveScreenshot((folder / ("friendrequest-" + std::string(page) + suffix)).string().c_str()));
            };
            FriendRequest& request = AddRequest("Hi, please add me. We met at the lake last summer.");
            request.Item()->OpenDialog();
            HWND dialog = DialogWindow();
            ASSERT_NE(dialog, nullptr);
            shoot("response");
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
            shoot("waiting");
            AnswerAdd(0);
            shoot("done");
            DestroyWindow(dialog);
            request.Item()->OpenDialog();
            dialog = DialogWindow();
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
            AnswerAdd(12);
            shoot("error");
            DestroyWindow(dialog);
            requests.reset();
        }
        ReleaseThemeManager();
    }
    ResetFonts();
    platform_test::ResetShell();
}

}
