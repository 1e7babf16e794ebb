// The program's shutdown after its message loop: the long-lived components go one after the other
// in an order in which none outlives what it needs, the theme manager last, by the program itself
// while the library still stands.
#include "chat/ChatModule.h"
#include "chat/ChatWindowClass.h"
#include "chat/NewMessageNotifier.h"
#include "contacts/ContactList.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"
#include "shell/TimeZoneReporter.h"
#include "shell/TrayIcon.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/Window.h>

#include <api/Api.h>
#include <api/HomeWindow.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

namespace {

// Which components are still there.
struct Standing {
    bool timeZoneReporter, contactList, notifier, trayIcon, mainWindow, chatModule, themeManager;
    bool operator==(const Standing&) const = default;
};

Standing Now()
{
    const ComponentTable& table = Components();
    return { table.timeZoneReporter != nullptr, table.contactList != nullptr, table.newMessageNotifier != nullptr,
             table.trayIcon != nullptr,         table.mainWindow != nullptr,  table.chatModule != nullptr,
             ExistingThemeManager() != nullptr };
}

// A window owned by the main window: the main window takes it along when it goes, and it notes
// what stands at that moment.
class OwnedProbe : public Window {
public:
    explicit OwnedProbe(HWND owner)
        : Window(GetControlWindowClass().Name(), u"", WS_POPUP, 0, 0, 1, 1, owner, nullptr)
    {
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DESTROY)
            seen = Now();
        return Window::WindowProc(window, message, wParam, lParam);
    }

    Standing seen {};
};

class ShutdownTest : public testdevice::DeviceTest {
protected:
    ShutdownTest() { QV_SetSettingString("connection.user", "demo"); }
    ~ShutdownTest() override
    {
        DeleteComponentsAtShutdown();
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }
};

TEST_F(ShutdownTest, TheComponentsGoInTheirOrderAndTheThemeManagerLast)
{
    // As the program makes them.
    MainWindow* main = GetMainWindow();
    ASSERT_NE(main, nullptr);
    GetTrayIcon();
    GetContactList();
    GetNewMessageNotifier();
    GetChatModule();
    GetTimeZoneReporter();
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(Now(), (Standing { true, true, true, true, true, true, true }));
    ASSERT_NE(QV_GetFunctionProcAddress(kFunctionContactProperties, nullptr, nullptr), 0);

    OwnedProbe probe(main->hwnd());
    DeleteComponentsAtShutdown();
    // The main window, on its way out, takes its owned windows along.
    EXPECT_EQ(probe.seen, (Standing { false, false, false, false, false, true, true }))
        << "the main window goes after the time-zone reporter, the contact list, the notifier and the tray "
           "icon, and before the chat module and the theme manager";
    EXPECT_EQ(Now(), (Standing { false, false, false, false, false, false, false }));
    EXPECT_EQ(Components().chatWindowClass, nullptr);
    EXPECT_EQ(QV_GetFunctionProcAddress(kFunctionContactProperties, nullptr, nullptr), 0);
    EXPECT_EQ(QV_GetFunctionProcAddress(ChatModule::kContactChatFunction, nullptr, nullptr), 0);
}

}
