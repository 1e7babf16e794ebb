// The add-contact wizard in the test's own process, driven by typing and the soft keys, with the
// messaging plug-in's add-contact function stood in for: every answer of the server is the test's.
#include "contacts/AddContactWizard.h"
#include "contacts/ContactMenu.h"
#include "shell/AdminActionTable.h"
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

struct Request {
    std::string userName, message;
    RequestCallback callback;
    void* userData;
};

class AddContactWizardTest : public testdevice::DeviceTest {
protected:
    AddContactWizardTest()
    {
        s_self = this;
        ServiceHandle primary = QV_GetPrimaryService();
        m_function = ServiceFunctionName(kServiceAddContact, primary);
        QV_ReleaseService(primary);
        QV_RegisterFunction(m_function.c_str(), &AddContactWizardTest::Take, nullptr);
        SetService(1, "demo");
        // An account is stored: no sign-up wizard comes up with the main window.
        QV_SetSettingString("connection.user", "demo");
    }
    ~AddContactWizardTest() override
    {
        testdevice::SaveScreenshotOnFailure("add-contact-wizard-");
        if (Components().addContactWizard)
            DestroyWindow(Components().addContactWizard->hwnd());
        Pump();
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        QV_UnregisterFunction(m_function.c_str());
        QV_API_Cleanup();
        platform_test::ResetShell();
        s_self = nullptr;
    }

    static void SetService(int32_t state, const char* userName)
    {
        ServiceHandle primary = QV_GetPrimaryService();
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskState | kServiceMaskUserName;
        record.state = state;
        record.userName = userName;
        QV_SetServiceData(primary, &record);
        QV_ReleaseService(primary);
    }

    static void Pump() { PumpAsProgram(); }
    void Answer(int64_t code)
    {
        ASSERT_FALSE(requests.empty());
        RequestResult result { code, nullptr };
        requests.back().callback(requests.back().userData, &result);
        Pump();
    }
    static std::u16string SelectedEntry(ComboBox* combo)
    {
        WCHAR text[256] {};
        const LRESULT at = SendMessageW(combo->hwnd(), CB_GETCURSEL, 0, 0);
        SendMessageW(combo->hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The wizard as the main menu's "add a contact" opens it.
    AddContactWizard* OpenFromMenu()
    {
        MainWindow* main = GetMainWindow();
        SendMessageW(main->hwnd(), WM_COMMAND, MainWindow::kCommandAddContact, 0);
        Pump();
        return Components().addContactWizard;
    }

    FreshScreen screen { kScreenSizes[0] };
    std::vector<Request> requests;
    MessageBoxAnswerer answerer;
    std::vector<MessageBoxAnswerer::Box>& boxes { answerer.boxes };
    std::string m_function;

    static intptr_t Take(void*, void* parameter)
    {
        const auto* record = static_cast<const TextRequestRecord*>(parameter);
        s_self->requests.push_back({ record->first ? record->first : "<null>", record->second ? record->second : "<null>",
                                     record->callback, record->userData });
        return 1;
    }

private:
    static inline AddContactWizardTest* s_self = nullptr;
};

TEST_F(AddContactWizardTest, TheMainMenuOpensAnEmptyFormWhoseRequestEndsInContactAdded)
{
    AddContactWizard* wizard = OpenFromMenu();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(wizard->hwnd()));
    EXPECT_EQ(TextOf(wizard->hwnd()), Phrase("add a contact"));
    EXPECT_EQ(wizard->heading(), Phrase("add contact (header)"));
    EXPECT_EQ(SendMessageW(wizard->ServiceCombo()->hwnd(), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SelectedEntry(wizard->ServiceCombo()), Phrase("application name") + u" - demo");
    EXPECT_EQ(GetFocus(), wizard->UserNameEdit()->hwnd());
    EXPECT_EQ(TextOf(wizard->MessageEdit()->hwnd()), Phrase("default contact request message"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 0), Phrase("ok"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 1), Phrase("cancel"));
    PlatformTest_TypeText(u"dora");
    Pump();
    SetWindowTextW(wizard->MessageEdit()->hwnd(), u"Hello from the hike");
    SaveScreen("add-contact-240x320");
    Ok(wizard->hwnd());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userName, "dora");
    EXPECT_EQ(requests[0].message, "Hello from the hike");
    EXPECT_EQ(wizard->UserName(), u"dora");
    EXPECT_EQ(wizard->Step(), AddContactWizard::Sent);
    EXPECT_EQ(wizard->heading(), Phrase("please wait"));
    EXPECT_NE(wizard->busyIndicator(), nullptr);
    Ok(wizard->hwnd());
    EXPECT_EQ(requests.size(), 1u) << "ok while the request is under way does nothing";

    Answer(0);
    EXPECT_EQ(wizard->busyIndicator(), nullptr);
    EXPECT_EQ(wizard->Step(), AddContactWizard::Finished);
    EXPECT_EQ(wizard->heading(), Phrase("contact added"));
    EXPECT_EQ(StatusText(wizard), Phrase("contact added (footer)"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 0), Phrase("finish"));
    SaveScreen("add-contact-done-240x320");
    Ok(wizard->hwnd());
    EXPECT_EQ(Components().addContactWizard, nullptr) << "closed, and the slot is free";
}

TEST_F(AddContactWizardTest, ARequestTheServiceCannotTakeIsRefusedOnTheForm)
{
    AddContactWizard* wizard = OpenFromMenu();
    ASSERT_NE(wizard, nullptr);
    // No user name: the form says so. An emptied message goes as the default one.
    SetWindowTextW(wizard->MessageEdit()->hwnd(), u"");
    Ok(wizard->hwnd());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("must enter contact"));
    EXPECT_EQ(boxes[0].caption, Phrase("add a contact"));
    SetWindowTextW(wizard->UserNameEdit()->hwnd(), u"1006");

    SetService(0, "demo");
    Ok(wizard->hwnd());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Phrase("not connected to service"));
    EXPECT_EQ(boxes[1].caption, Phrase("not connected"));

    SetService(1, "demo");
    QV_UnregisterFunction(m_function.c_str());
    Ok(wizard->hwnd());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, Phrase("unsupported by service"));
    EXPECT_EQ(boxes[2].caption, Phrase("unsupported"));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(wizard->Step(), AddContactWizard::Entering);
    EXPECT_EQ(TextOf(wizard->UserNameEdit()->hwnd()), u"1006") << "what was typed stays";

    QV_RegisterFunction(m_function.c_str(), &AddContactWizardTest::Take, nullptr);
    Ok(wizard->hwnd());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userName, "1006");
    EXPECT_EQ(requests[0].message, QV_GetPhrase("default contact request message"));
}

TEST_F(AddContactWizardTest, EachAnswerShowsItsHeadingAndLeadsToItsStep)
{
    struct Case {
        int64_t code;
        std::u16string heading;
        std::u16string status; // empty: the form comes back
    };
    const Case cases[] = {
        { 2, Phrase("contact not found"), {} },
        { 12, Phrase("contact already exists"), {} },
        { 100, Phrase("disconnected (response)"), {} },
        { 7, Phrase("error") + u" 7", {} },
        { 22, Phrase("not allowed"), Phrase("add request limit exceeded") },
    };
    for (const Case& c : cases) {
        AddContactWizard* wizard = OpenFromMenu();
        ASSERT_NE(wizard, nullptr);
        SetWindowTextW(wizard->UserNameEdit()->hwnd(), u"someone");
        SetWindowTextW(wizard->MessageEdit()->hwnd(), u"It's me");
        Ok(wizard->hwnd());
        Answer(c.code);
        EXPECT_EQ(wizard->heading(), c.heading) << c.code;
        EXPECT_EQ(StatusText(wizard), c.status) << c.code;
        if (c.status.empty()) {
            EXPECT_EQ(wizard->Step(), AddContactWizard::Entering) << c.code;
            ASSERT_NE(wizard->UserNameEdit(), nullptr);
            // As sent: a mistyped name is put right, not typed again.
            EXPECT_EQ(TextOf(wizard->UserNameEdit()->hwnd()), u"someone") << c.code;
            EXPECT_EQ(TextOf(wizard->MessageEdit()->hwnd()), u"It's me") << c.code;
            EXPECT_TRUE(KeysOnWholeText(wizard->UserNameEdit()->hwnd())) << c.code;
            EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 1), Phrase("cancel"));
        } else {
            EXPECT_EQ(wizard->Step(), AddContactWizard::Finished) << c.code;
            EXPECT_EQ(wizard->UserNameEdit(), nullptr);
        }
        DestroyWindow(wizard->hwnd());
        Pump();
    }
    // An answer after the wizard closed finds nobody.
    AddContactWizard* wizard = OpenFromMenu();
    SetWindowTextW(wizard->UserNameEdit()->hwnd(), u"late");
    Ok(wizard->hwnd());
    DestroyWindow(wizard->hwnd());
    Pump();
    Answer(0);
    EXPECT_EQ(Components().addContactWizard, nullptr);
}

TEST_F(AddContactWizardTest, TheContactMenuPresetsTheFormWithTheContactsIdAndLocksIt)
{
    ServiceHandle primary = QV_GetPrimaryService();
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskId | kContactMaskService | kContactMaskUserName | kContactMaskNickname;
    record.service = primary;
    record.id = 4000000123LL;
    record.userName = "stranger";
    record.nickname = "Stranger";
    ContactHandle stranger = QV_CreateContact(&record);
    ASSERT_NE(stranger, nullptr);
    GetMainWindow();
    {
        ContactMenu menu(stranger, nullptr);
        menu.Execute(ContactMenuCommandIds().add);
    }
    Pump();
    AddContactWizard* wizard = Components().addContactWizard;
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(wizard->hwnd()));
    // The program's own service takes the numeric id, not the user name.
    EXPECT_EQ(TextOf(wizard->UserNameEdit()->hwnd()), u"4000000123");
    EXPECT_FALSE(IsWindowEnabled(wizard->UserNameEdit()->hwnd()));
    EXPECT_FALSE(IsWindowEnabled(wizard->ServiceCombo()->hwnd()));
    EXPECT_EQ(GetFocus(), wizard->MessageEdit()->hwnd());
    SaveScreen("add-contact-preset-240x320");
    Ok(wizard->hwnd());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userName, "4000000123");
    // A failed request brings the form back unlocked, with what was sent to be put right.
    Answer(2);
    EXPECT_TRUE(IsWindowEnabled(wizard->UserNameEdit()->hwnd()));
    EXPECT_TRUE(IsWindowEnabled(wizard->ServiceCombo()->hwnd()));
    EXPECT_EQ(TextOf(wizard->UserNameEdit()->hwnd()), u"4000000123");
    QV_ReleaseContact(stranger);
    QV_ReleaseService(primary);
}

}
