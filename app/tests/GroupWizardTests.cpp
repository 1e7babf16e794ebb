// The create-group and join-group wizards in the test's own process, driven by taps, typing and
// the soft keys, with the messaging plug-in's group functions stood in for: every answer of the
// server, and its timing, is the test's to choose.
#include "contacts/CreateGroupWizard.h"
#include "contacts/JoinGroupWizard.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "ProgramLoop.h"
#include "WizardTestSupport.h"
#include "ScreenSizes.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace wizardtest;

// What the wizard handed the plug-in.
struct Request {
    std::string function, first, second;
    RequestCallback callback;
    void* userData;
};

class GroupWizardTest : public testdevice::DeviceTest {
protected:
    GroupWizardTest()
    {
        s_self = this;
        ServiceHandle primary = QV_GetPrimaryService();
        m_create = ServiceFunctionName(kServiceCreateGroup, primary);
        m_join = ServiceFunctionName(kServiceGroupSubscribe, primary);
        QV_ReleaseService(primary);
        QV_RegisterFunction(m_create.c_str(), &GroupWizardTest::Take, const_cast<char*>("create"));
        QV_RegisterFunction(m_join.c_str(), &GroupWizardTest::Take, const_cast<char*>("join"));
        SetSignedIn(true);
        // An account is stored: no sign-up wizard comes up with the main window.
        QV_SetSettingString("connection.user", "demo");
    }
    ~GroupWizardTest() override
    {
        testdevice::SaveScreenshotOnFailure("group-wizard-");
        for (Window* wizard : { static_cast<Window*>(Components().createGroupWizard),
                                static_cast<Window*>(Components().joinGroupWizard) })
            if (wizard)
                DestroyWindow(wizard->hwnd());
        Pump();
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        QV_UnregisterFunction(m_create.c_str());
        QV_UnregisterFunction(m_join.c_str());
        QV_API_Cleanup();
        platform_test::ResetShell();
        s_self = nullptr;
    }

    static void SetSignedIn(bool online)
    {
        ServiceHandle primary = QV_GetPrimaryService();
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskState;
        record.state = online ? 1 : 0;
        QV_SetServiceData(primary, &record);
        QV_ReleaseService(primary);
    }

    static void Pump() { PumpAsProgram(); }
    static void Tap(HWND control)
    {
        ASSERT_NE(control, nullptr);
        RECT rect {};
        GetWindowRect(control, &rect);
        PlatformTest_AdvanceInputClock(1000);
        PlatformTest_Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        Pump();
    }
    static void Type(HWND field, const char16_t* text)
    {
        Tap(field);
        PlatformTest_TypeText(text);
        Pump();
    }
    // The plug-in answers the last request.
    void Answer(int64_t code)
    {
        ASSERT_FALSE(requests.empty());
        RequestResult result { code, nullptr };
        requests.back().callback(requests.back().userData, &result);
        Pump();
    }

    CreateGroupWizard* OpenCreate()
    {
        CreateGroupWizard* wizard = GetCreateGroupWizard();
        wizard->Show();
        Pump();
        return wizard;
    }
    JoinGroupWizard* OpenJoin()
    {
        JoinGroupWizard* wizard = GetJoinGroupWizard();
        wizard->Show();
        Pump();
        return wizard;
    }

    FreshScreen screen { kScreenSizes[0] };
    std::vector<Request> requests;
    MessageBoxAnswerer answerer;
    std::vector<MessageBoxAnswerer::Box>& boxes { answerer.boxes };

private:
    static intptr_t Take(void* context, void* parameter)
    {
        const auto* record = static_cast<const TextRequestRecord*>(parameter);
        s_self->requests.push_back({ static_cast<const char*>(context), record->first ? record->first : "<null>",
                                     record->second ? record->second : "<null>", record->callback,
                                     record->userData });
        return 1;
    }

    static inline GroupWizardTest* s_self = nullptr;
    std::string m_create;
    std::string m_join;
};

TEST_F(GroupWizardTest, CreatingAGroupSendsALowerCaseNameAndTheDefaultDescriptionAndEndsOnOk)
{
    CreateGroupWizard* wizard = OpenCreate();
    EXPECT_EQ(TextOf(wizard->hwnd()), Phrase("create a group"));
    EXPECT_EQ(wizard->heading(), Phrase("create group (header)"));
    EXPECT_EQ(GetFocus(), wizard->NameEdit()->hwnd());
    EXPECT_EQ(TextOf(wizard->DescriptionEdit()->hwnd()), Phrase("chat group"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 0), Phrase("ok"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 1), Phrase("cancel"));
    Type(wizard->NameEdit()->hwnd(), u"Hikers");
    EXPECT_EQ(TextOf(wizard->NameEdit()->hwnd()), u"hikers") << "upper case comes out lower";
    SaveScreen("create-group-240x320");
    // An emptied description is sent as the default one.
    SetWindowTextW(wizard->DescriptionEdit()->hwnd(), u"  ");
    Ok(wizard->hwnd());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].function, "create");
    EXPECT_EQ(requests[0].first, "hikers");
    EXPECT_EQ(requests[0].second, QV_GetPhrase("chat group"));
    EXPECT_EQ(wizard->Step(), CreateGroupWizard::Sent);
    EXPECT_EQ(wizard->heading(), Phrase("please wait"));
    EXPECT_NE(wizard->busyIndicator(), nullptr);
    Ok(wizard->hwnd());
    EXPECT_EQ(requests.size(), 1u) << "ok while the request is under way does nothing";

    Answer(0);
    EXPECT_EQ(wizard->busyIndicator(), nullptr);
    EXPECT_EQ(wizard->heading(), Phrase("group created"));
    EXPECT_EQ(StatusText(wizard), Phrase("group created (footer)"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 0), Phrase("finish"));
    SaveScreen("create-group-done-240x320");
    Ok(wizard->hwnd());
    EXPECT_EQ(Components().createGroupWizard, nullptr) << "closed, and the slot is free";
}

TEST_F(GroupWizardTest, ANameTheCreateWizardCannotSendIsRefusedOnThePage)
{
    struct Case {
        const char16_t* name;
        std::u16string box;
        std::u16string caption;
    };
    const Case cases[] = {
        { u"   ", Phrase("group name not entered"), Phrase("create a group") },
        { u"my[room", Phrase("invalid characters") + u", []", Phrase("create a group") },
        { u"room]", Phrase("invalid characters") + u", []", Phrase("create a group") },
    };
    CreateGroupWizard* wizard = OpenCreate();
    for (const Case& c : cases) {
        boxes.clear();
        SetWindowTextW(wizard->NameEdit()->hwnd(), c.name);
        Ok(wizard->hwnd());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(wizard->Step(), CreateGroupWizard::Entering);
        EXPECT_EQ(TextOf(wizard->NameEdit()->hwnd()), c.name) << "the typed name stays";
        EXPECT_TRUE(KeysOnWholeText(wizard->NameEdit()->hwnd())) << "to be put right";
    }
    boxes.clear();
    SetSignedIn(false);
    SetWindowTextW(wizard->NameEdit()->hwnd(), u"hikers");
    Ok(wizard->hwnd());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("not connected to service"));
    EXPECT_EQ(boxes[0].caption, Phrase("not connected"));
    EXPECT_TRUE(requests.empty());
}

// The page comes back as it was sent, so a name taken or mistyped is put right, not typed again.
TEST_F(GroupWizardTest, AFailedCreationBringsThePageBackAsSentWithTheReasonInTheHeading)
{
    struct Case {
        int64_t code;
        const char* heading;
    };
    const Case cases[] = { { 11, "group already exists" }, { 100, "disconnected (response)" }, { 5, "error" } };
    CreateGroupWizard* wizard = OpenCreate();
    Type(wizard->NameEdit()->hwnd(), u"taken");
    SetWindowTextW(wizard->DescriptionEdit()->hwnd(), u"For the team");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Ok(wizard->hwnd());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.back().first, "taken");
        EXPECT_EQ(requests.back().second, "For the team");
        Answer(c.code);
        requests.clear();
        EXPECT_EQ(wizard->Step(), CreateGroupWizard::Entering);
        EXPECT_EQ(wizard->heading(), Phrase(c.heading));
        ASSERT_NE(wizard->NameEdit(), nullptr);
        EXPECT_EQ(TextOf(wizard->NameEdit()->hwnd()), u"taken");
        EXPECT_EQ(TextOf(wizard->DescriptionEdit()->hwnd()), u"For the team");
        EXPECT_TRUE(KeysOnWholeText(wizard->NameEdit()->hwnd())) << "to be put right";
    }
    // An answer after the wizard closed finds nobody.
    Type(wizard->NameEdit()->hwnd(), u"late");
    Ok(wizard->hwnd());
    DestroyWindow(wizard->hwnd());
    Pump();
    Answer(0);
    EXPECT_EQ(Components().createGroupWizard, nullptr);
}

TEST_F(GroupWizardTest, JoiningAGroupWithAPasswordAsksForItAndSendsTheSameName)
{
    // A group name in a message offers the wizard with the name filled in.
    GetMainWindow();
    QV_CallFunction(MainWindow::kJoinGroupFunction, const_cast<char16_t*>(u"secret room"));
    Pump();
    JoinGroupWizard* wizard = Components().joinGroupWizard;
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(wizard->hwnd()));
    EXPECT_EQ(TextOf(wizard->NameEdit()->hwnd()), u"secret room");
    EXPECT_EQ(wizard->PasswordEdit(), nullptr);
    Ok(wizard->hwnd());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].function, "join");
    EXPECT_EQ(requests[0].first, "secret room");
    EXPECT_EQ(requests[0].second, "");

    Answer(13);
    EXPECT_EQ(wizard->Step(), JoinGroupWizard::Password);
    EXPECT_EQ(wizard->heading(), Phrase("access denied"));
    ASSERT_NE(wizard->PasswordEdit(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(wizard->NameEdit()->hwnd())) << "the name is locked";
    EXPECT_EQ(GetFocus(), wizard->PasswordEdit()->hwnd());
    Type(wizard->PasswordEdit()->hwnd(), u"letmein");
    SaveScreen("join-group-password-240x320");
    Ok(wizard->hwnd());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].first, "secret room");
    EXPECT_EQ(requests[1].second, "letmein");

    Answer(0);
    EXPECT_EQ(wizard->Step(), JoinGroupWizard::Finished);
    EXPECT_EQ(wizard->heading(), Phrase("group joined"));
    EXPECT_EQ(StatusText(wizard), Phrase("group joined (footer)"));
    Ok(wizard->hwnd());
    EXPECT_EQ(Components().joinGroupWizard, nullptr);
    // The next one starts empty.
    EXPECT_EQ(TextOf(OpenJoin()->NameEdit()->hwnd()), u"");
}

TEST_F(GroupWizardTest, EachJoinAnswerShowsItsHeadingAndLeadsToItsStep)
{
    struct Case {
        int64_t code;
        uint32_t privileges;
        std::u16string heading;
        std::u16string status;
        int32_t step;
    };
    char error42[64] {};
    std::snprintf(error42, sizeof error42, "%s %d", QV_GetPhrase("error"), 42);
    const Case cases[] = {
        { 2, 0, Phrase("no such group"), u"", JoinGroupWizard::Entering },
        { 11, 0, Phrase("already in group"), u"", JoinGroupWizard::Entering },
        { 17, 0, Phrase("group is full"), u"", JoinGroupWizard::Entering },
        { 18, 0, Phrase("you are banned"), u"", JoinGroupWizard::Entering },
        { 100, 0, Phrase("disconnected"), u"", JoinGroupWizard::Entering },
        { 42, 0, Utf8ToWide(error42), u"", JoinGroupWizard::Entering },
        // A high half that is not clear makes no known code.
        { (int64_t(1) << 32) | 2, 0, Phrase("error") + u" 2", u"", JoinGroupWizard::Entering },
        { 20, 0, Phrase("access denied"), Phrase("too many groups (free acct)"), JoinGroupWizard::Finished },
        { 20, 0x100000, Phrase("access denied"), Phrase("too many groups (premium acct)"), JoinGroupWizard::Finished },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QV_SetVariantLong(kVariantPrivileges, static_cast<int32_t>(c.privileges));
        JoinGroupWizard* wizard = OpenJoin();
        SetWindowTextW(wizard->NameEdit()->hwnd(), u"[room]");
        Ok(wizard->hwnd());
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().first, "[room]") << "sent as typed";
        Answer(c.code);
        EXPECT_EQ(wizard->heading(), c.heading);
        EXPECT_EQ(StatusText(wizard), c.status);
        EXPECT_EQ(wizard->Step(), c.step);
        if (c.step == JoinGroupWizard::Entering) {
            EXPECT_EQ(TextOf(wizard->NameEdit()->hwnd()), u"[room]") << "the name is kept";
            EXPECT_TRUE(KeysOnWholeText(wizard->NameEdit()->hwnd())) << "to be put right";
        }
        if (c.step == JoinGroupWizard::Finished) {
            Ok(wizard->hwnd());
            EXPECT_EQ(Components().joinGroupWizard, nullptr);
        } else {
            DestroyWindow(wizard->hwnd());
            Pump();
        }
    }
}

TEST_F(GroupWizardTest, TheMainWindowsGroupsMenuOpensBothWizards)
{
    MainWindow* main = GetMainWindow();
    SendMessageW(main->hwnd(), WM_COMMAND, MainWindow::kCommandCreateGroup, 0);
    Pump();
    ASSERT_NE(Components().createGroupWizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(Components().createGroupWizard->hwnd()));
    SendMessageW(main->hwnd(), WM_COMMAND, MainWindow::kCommandJoinGroup, 0);
    Pump();
    ASSERT_NE(Components().joinGroupWizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(Components().joinGroupWizard->hwnd()));
    EXPECT_TRUE(boxes.empty());
}

}
