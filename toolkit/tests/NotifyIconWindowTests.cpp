#include "ToolkitTest.h"

#include <toolkit/NotifyIconWindow.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The program's tray icon in small: records the taps and can change its icon.
class TrayIcon : public NotifyIconWindow {
public:
    using NotifyIconWindow::NotifyIconWindow;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kCallbackMessage) {
            taps.push_back({ wParam, lParam });
            return 0;
        }
        return NotifyIconWindow::WindowProc(window, message, wParam, lParam);
    }

    void ChangeIcon(HICON icon)
    {
        iconData.hIcon = icon;
        Shell_NotifyIcon(NIM_MODIFY, &iconData);
    }

    struct Tap {
        WPARAM id;
        LPARAM stylus;
    };
    std::vector<Tap> taps;
};

class NotifyIconWindowTest : public ToolkitTest {
protected:
    void TearDown() override
    {
        platform_test::ResetShell();
        ToolkitTest::TearDown();
    }

    HICON online { LoadIconW(nullptr, IDI_APPLICATION) };
    HICON offline { LoadIconW(nullptr, IDI_EXCLAMATION) };
};

TEST_F(NotifyIconWindowTest, ShowAddsTheIconOnceAndDestructionRemovesIt)
{
    ASSERT_TRUE(online && offline && online != offline);
    auto tray = std::make_unique<TrayIcon>(online);
    EXPECT_TRUE(platform_test::NotifyIcons().empty()) << "nothing before Show";
    tray->Show();
    tray->Show();
    const auto icons = platform_test::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, tray->hwnd());
    EXPECT_EQ(icons[0].id, 0x8000u);
    EXPECT_EQ(icons[0].callback, static_cast<UINT>(WM_APP));
    EXPECT_EQ(icons[0].icon, online);
    EXPECT_TRUE(icons[0].tip.empty());
    EXPECT_TRUE(tray->IsAdded());
    EXPECT_FALSE(IsWindowVisible(tray->hwnd())) << "the window itself never shows";

    tray->ChangeIcon(offline);
    EXPECT_EQ(platform_test::NotifyIcons().at(0).icon, offline);

    tray->Remove();
    EXPECT_TRUE(platform_test::NotifyIcons().empty());
    EXPECT_FALSE(tray->IsAdded());
    tray->Show();
    ASSERT_EQ(platform_test::NotifyIcons().size(), 1u) << "a removed icon comes back with the next Show";

    HWND window = tray->hwnd();
    tray.reset();
    EXPECT_TRUE(platform_test::NotifyIcons().empty());
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(NotifyIconWindowTest, ATapReachesTheSubclassAsTheCallbackMessage)
{
    TrayIcon tray(online);
    tray.Show();
    ASSERT_TRUE(platform_test::TapNotifyIcon(tray.hwnd(), NotifyIconWindow::kIconId));
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(tray.taps.size(), 2u);
    EXPECT_EQ(tray.taps[0].id, 0x8000u);
    EXPECT_EQ(tray.taps[0].stylus, WM_LBUTTONDOWN);
    EXPECT_EQ(tray.taps[1].stylus, WM_LBUTTONUP);
}

}
