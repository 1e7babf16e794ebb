// The program's windows signed in to the development server through the real messaging plug-in,
// in the test's own process. An account is stored first, so no sign-up wizard comes up over them.
#pragma once

#include "chat/ChatModule.h"
#include "chat/NewMessageNotifier.h"
#include "chat/VoicePlayer.h"
#include "contacts/ContactList.h"
#include "contacts/ContactListView.h"
#include "contacts/ContactTabStrip.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "../../connection/tests/ServerFixture.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <string>

class DemoProgramTest : public servertest::SessionTest {
protected:
    explicit DemoProgramTest(std::string screenshotPrefix) : m_screenshotPrefix(std::move(screenshotPrefix)) { }

    void SetUp() override
    {
        SessionTest::SetUp();
        QV_SetSettingString("connection.user", "demo");
    }

    void TearDown() override
    {
        testdevice::SaveScreenshotOnFailure(m_screenshotPrefix);
        DeleteComponent(Components().chatModule);
        DeleteComponent(Components().newMessageNotifier);
        DeleteComponent(Components().voicePlayerWindow);
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        SessionTest::TearDown();
        platform_test::ResetShell();
    }

    ContactListView& View() { return *Components().contactList->CurrentView(); }

    // The contact list on its contacts tab, as the user chooses it: the list starts on its home page.
    static ContactList* OpenContactsTab()
    {
        ContactList* list = GetContactList();
        if (list && list->TabStrip())
            list->TabStrip()->SelectTab(1);
        return list;
    }

private:
    std::string m_screenshotPrefix;
};
