// The tray icon and the new-message bubble as the phone's shell sees them: the icon for each
// state and presence, the unread icon alternating on the device clock, the bubble growing from one
// to three messages in place, leaving when they are read, and its buttons.
#include "shell/BubbleHtml.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"
#include "shell/TrayIcon.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

const CLSID kBubbleClass { 0xF41153EC, 0x18E4, 0x4D68, { 0xB1, 0xF3, 0xE1, 0x22, 0xF4, 0x76, 0xD0, 0xEC } };

class TrayIconTest : public testdevice::DeviceTest {
protected:
    TrayIconTest()
    {
        platform::simulator::Reset();
        platform::simulator::HoldClock();
        primary.Reset(QV_GetPrimaryService());
    }
    ~TrayIconTest() override
    {
        primary.Reset();
        DeleteComponent(Components().trayIcon);
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform::simulator::UseHostClock();
        platform_test::ResetShell();
    }
    void SetPresence(int32_t presence)
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskAutoConnect;
        data.autoConnect = presence;
        QV_SetServiceData(primary.Get(), &data);
    }
    static HICON Shown()
    {
        auto icons = platform_test::NotifyIcons();
        return icons.empty() ? nullptr : icons.front().icon;
    }
    static std::vector<platform_test::Bubble> Bubbles() { return platform_test::Bubbles(); }
    // Lets one blink of device time pass; the icon the shell shows and the one the clock's whole
    // second asks for (odd: the unread icon). The blink timer is due on the moved clock, so the
    // loop takes it at once.
    static std::pair<HICON, bool> Blink()
    {
        platform::simulator::AdvanceClock(1000);
        PlatformTest_RunUntilIdle();
        return { Shown(), (GetTickCount() / 1000) % 2 == 1 };
    }

    OwnedService primary;
};

TEST_F(TrayIconTest, TheIconShowsThePresenceOnlyWhileOnline)
{
    TrayIcon* tray = GetTrayIcon();
    ASSERT_NE(tray, nullptr);
    ASSERT_EQ(platform_test::NotifyIcons().size(), 1u);
    struct Case {
        int32_t state, presence, shownAs;
    };
    for (const Case& c : { Case { 0, 1, 0 }, Case { 40, 2, 0 }, Case { 100, 1, 1 }, Case { 100, 2, 2 }, Case { 100, 5, 5 },
                           Case { 100, 3, 3 }, Case { 100, 4, 1 }, Case { 130, 5, 0 } }) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.presence));
        SetPresence(c.presence);
        QV_SetVariantLong(kVariantConnectionState, c.state);
        ASSERT_NE(tray->PresenceIcon(c.shownAs), nullptr);
        EXPECT_EQ(Shown(), tray->PresenceIcon(c.shownAs));
    }
    // Four distinct pictures for the four presences and offline.
    std::set<HICON> icons;
    for (int32_t p : { 0, 1, 2, 3, 5 })
        icons.insert(tray->PresenceIcon(p));
    EXPECT_EQ(icons.size(), 5u);
}

TEST_F(TrayIconTest, UnreadMessagesBlinkOnTheClockAndKeepOneBubbleUntilRead)
{
    SetPresence(1);
    QV_SetVariantLong(kVariantConnectionState, 100);
    TrayIcon* tray = GetTrayIcon();
    QV_SetVariantLong(kVariantUnreadCount, 1);
    ASSERT_EQ(Bubbles().size(), 1u);
    EXPECT_NE(Bubbles()[0].html.find(u"1 new message<br />"), std::u16string::npos) << WideToUtf8(Bubbles()[0].html);
    EXPECT_EQ(Bubbles()[0].title, u"Yarvo");
    EXPECT_TRUE(tray->IsBlinking());
    std::set<HICON> seen;
    for (int i = 0; i < 4; ++i) {
        auto [shown, odd] = Blink();
        EXPECT_EQ(shown, odd ? tray->UnreadIcon() : tray->PresenceIcon(1)) << i;
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), 2u) << "it alternates";

    QV_SetVariantLong(kVariantUnreadCount, 3);
    ASSERT_EQ(Bubbles().size(), 1u) << "the same bubble";
    EXPECT_EQ(Bubbles()[0].html.find(u"3 new messages<br />"), 0u) << WideToUtf8(Bubbles()[0].html);
    // Opened from the tray, as a user sees it.
    ASSERT_TRUE(platform_test::OpenBubble(kBubbleClass, 1));
    PlatformTest_RunUntilIdle();
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/new-message-bubble-240x320.png").c_str());

    // "dismiss" takes the bubble away; the icon goes on blinking.
    ASSERT_TRUE(platform_test::PressBubbleButton(kBubbleClass, 1, u"cmd:11"));
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_TRUE(tray->IsBlinking());
    auto [shown, odd] = Blink();
    EXPECT_EQ(shown, odd ? tray->UnreadIcon() : tray->PresenceIcon(1));

    // A new message brings it back; reading everything takes it away and stops the blinking.
    QV_SetVariantLong(kVariantUnreadCount, 4);
    EXPECT_EQ(Bubbles().size(), 1u);
    QV_SetVariantLong(kVariantUnreadCount, 0);
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_FALSE(tray->IsBlinking());
    EXPECT_EQ(Shown(), tray->PresenceIcon(1));
}

TEST_F(TrayIconTest, OpenBringsTheProgramToTheFrontAndHiddenIconsStillGetTheBubble)
{
    QV_SetSettingLong("Core/TrayIcon/Show", 0);
    TrayIcon* tray = GetTrayIcon();
    EXPECT_TRUE(platform_test::NotifyIcons().empty());
    QV_SetVariantLong(kVariantUnreadCount, 2);
    ASSERT_EQ(Bubbles().size(), 1u);
    static int activations = 0;
    activations = 0;
    const UINT activate = RegisterWindowMessageW(kActivateMessage);
    HWND catcher = CreateWindowW(u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(catcher, GWLP_USERDATA, static_cast<LONG_PTR>(activate));
    SetWindowLongPtrW(catcher, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == static_cast<UINT>(GetWindowLongPtrW(h, GWLP_USERDATA)))
            ++activations;
        return DefWindowProcW(h, m, w, l);
    }));
    ASSERT_TRUE(platform_test::PressBubbleButton(kBubbleClass, 1, u"cmd:10"));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(Bubbles().empty());
    tray->Show();
    ASSERT_TRUE(platform_test::TapNotifyIcon(tray->hwnd(), TrayIcon::kIconId));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(activations, 2);
    DestroyWindow(catcher);
}

TEST(TrayBubble, PhrasesAreEscapedSoTheButtonsStayTwo)
{
    const std::u16string html = NewMessageBubbleHtml(u"3 <b>new</b> & \"more\"", u"Ouvrir l'appli", u"it's <done>'");
    EXPECT_EQ(html.find(u"3 &lt;b&gt;new&lt;/b&gt; &amp; &quot;more&quot;<br />"), 0u) << WideToUtf8(html);
    EXPECT_NE(html.find(u"name='cmd:10' value='Ouvrir l&#39;appli' "), std::u16string::npos) << WideToUtf8(html);
    EXPECT_NE(html.find(u"name='cmd:11' value='it&#39;s &lt;done&gt;&#39;' "), std::u16string::npos) << WideToUtf8(html);
    size_t inputs = 0;
    for (size_t at = html.find(u"<input"); at != std::u16string::npos; at = html.find(u"<input", at + 1))
        ++inputs;
    EXPECT_EQ(inputs, 2u);
}

}
