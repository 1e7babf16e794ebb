// MessageBoxW: modal over a disabled owner while the thread's other messages keep flowing.
#include "UserMessageLog.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

using namespace user_tests;

namespace {

class ControlsMessageBox : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        owner = windows.create("owner", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    void TearDown() override
    {
        platform_test::AnswerMessageBoxesAtOnce(0);
        if (IsWindow(owner))
            DestroyWindow(owner);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }

    TestWindows windows;
    HWND owner { nullptr };
};

TEST_F(ControlsMessageBox, PostedMessagesAndTimersAreDispatchedWhileItIsOpen)
{
    bool owner_enabled_meanwhile = true;
    std::u16string text_seen;
    int ticks = 0;
    windows.react("owner", [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER && ++ticks == 2) {
            KillTimer(h, 1);
            owner_enabled_meanwhile = IsWindowEnabled(h);
            text_seen = platform_test::MessageBoxText();
            EXPECT_TRUE(platform_test::AnswerMessageBox(IDNO));
        }
        return std::nullopt;
    });
    PostMessageW(owner, WM_APP + 3, 1, 2);
    SetTimer(owner, 1, 5, nullptr);
    int result = MessageBoxW(owner, u"replace existing file?\r\nsecond line", u"confirm action", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(result, IDNO);
    EXPECT_EQ(windows.of(WM_APP + 3).size(), 1u) << "the posted message ran inside the box's loop";
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(owner_enabled_meanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(text_seen, u"replace existing file?\r\nsecond line");
    EXPECT_EQ(platform_test::MessageBoxWindow(), nullptr);
}

struct AnswerCase {
    const char* name;
    UINT type;
    std::vector<UINT> keys;
    int result;
};

std::vector<UINT> g_keys;

class ControlsMessageBoxKeys : public ControlsMessageBox, public testing::WithParamInterface<AnswerCase> { };

TEST_P(ControlsMessageBoxKeys, KeysAnswer)
{
    const auto& c = GetParam();
    g_keys = c.keys;
    SetTimer(owner, 1, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        for (UINT key : g_keys)
            PlatformTest_KeyPress(key);
    });
    EXPECT_EQ(MessageBoxW(owner, u"text", u"caption", c.type), c.result);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsMessageBoxKeys, testing::Values(
    AnswerCase { "ok by enter", MB_OK | MB_ICONEXCLAMATION, { VK_RETURN }, IDOK },
    AnswerCase { "ok by escape", MB_OK, { VK_ESCAPE }, IDOK },
    AnswerCase { "yes is the default", MB_YESNO, { VK_RETURN }, IDYES },
    AnswerCase { "second default", MB_YESNO | MB_DEFBUTTON2, { VK_RETURN }, IDNO },
    AnswerCase { "escape says no", MB_YESNO, { VK_ESCAPE }, IDNO },
    AnswerCase { "escape cancels", MB_YESNOCANCEL, { VK_ESCAPE }, IDCANCEL },
    AnswerCase { "right moves the default", MB_OKCANCEL, { VK_RIGHT, VK_RETURN }, IDCANCEL }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(ch)) ch = '_'; return n; });

TEST_F(ControlsMessageBox, TappingAButtonAnswersWithoutOwner)
{
    SetTimer(owner, 1, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        RECT r {};
        RECT none {};
        ASSERT_TRUE(platform_test::MessageBoxButtonRect(IDCANCEL, r));
        EXPECT_FALSE(platform_test::MessageBoxButtonRect(IDYES, none));
        PlatformTest_RunUntilIdle();
        RECT box {};
        GetWindowRect(platform_test::MessageBoxWindow(), &box);
        EXPECT_EQ(PlatformTest_ScreenPixel(box.left + 3, box.top + 3), RGB(0, 0, 0)) << "caption bar";
        EXPECT_EQ(PlatformTest_ScreenPixel(r.left + 2, r.top + 2), RGB(192, 192, 192)) << "button face";
        PlatformTest_Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"no owner", u"title", MB_OKCANCEL), IDCANCEL);
}

TEST_F(ControlsMessageBox, AnsweredAtOnceOnlyWhereItHasThatButton)
{
    // Answers a box that did show, and tells which it was.
    static std::u16string shown;
    shown.clear();
    auto answer_shown = [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        shown = platform_test::MessageBoxText();
        if (!platform_test::AnswerMessageBox(IDNO))
            platform_test::AnswerMessageBox(IDOK);
    };
    platform_test::AnswerMessageBoxesAtOnce(IDOK);
    PostMessageW(owner, WM_APP + 3, 0, 0);
    SetTimer(owner, 1, 1, answer_shown);
    EXPECT_EQ(MessageBoxW(owner, u"sign-in failed", u"error", MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(shown, u"") << "it never showed";
    EXPECT_TRUE(windows.of(WM_APP + 3).empty()) << "no modal loop ran";
    EXPECT_TRUE(IsWindowEnabled(owner));

    // The timer still pending answers this one.
    EXPECT_EQ(MessageBoxW(owner, u"replace?", u"confirm", MB_YESNO), IDNO);
    EXPECT_EQ(shown, u"replace?") << "a box without that button shows";
    EXPECT_EQ(windows.of(WM_APP + 3).size(), 1u);

    platform_test::AnswerMessageBoxesAtOnce(0);
    SetTimer(owner, 1, 1, answer_shown);
    EXPECT_EQ(MessageBoxW(owner, u"shown again", u"error", MB_OK), IDOK);
    EXPECT_EQ(shown, u"shown again");
}

TEST_F(ControlsMessageBox, NestedBoxesAnswerInnermostFirst)
{
    static int inner_result = 0;
    SetTimer(owner, 1, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        SetTimer(h, 2, 1, [](HWND h2, UINT, UINT_PTR id2, DWORD) {
            KillTimer(h2, id2);
            EXPECT_EQ(platform_test::MessageBoxText(), u"inner");
            platform_test::AnswerMessageBox(IDOK);
        });
        inner_result = MessageBoxW(h, u"inner", u"two", MB_OK);
        EXPECT_EQ(platform_test::MessageBoxText(), u"outer");
        platform_test::AnswerMessageBox(IDYES);
    });
    EXPECT_EQ(MessageBoxW(owner, u"outer", u"one", MB_YESNO), IDYES);
    EXPECT_EQ(inner_result, IDOK);
}

}
