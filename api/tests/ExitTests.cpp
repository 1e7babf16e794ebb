#include <api/Api.h>

#include <DeviceTest.h>

namespace {

class Exit : public testdevice::DeviceTest {
protected:
    void TearDown() override { QV_API_Cleanup(); }
};

TEST_F(Exit, PostsCloseToTheMainWindow)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"ExitTestMain";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND main = CreateWindowExW(0, u"ExitTestMain", u"main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    QV_SetVariantPtr(kVariantMainWindow, main);

    EXPECT_TRUE(QV_Exit());
    MSG message {};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, main);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    DestroyWindow(main);
}

TEST_F(Exit, WithTheMainWindowGoneItFailsAndPostsNothing)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"ExitTestGone";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND gone = CreateWindowExW(0, u"ExitTestGone", u"gone", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    QV_SetVariantPtr(kVariantMainWindow, gone);
    EXPECT_FALSE(QV_Exit());
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "posted " << message.message;
}

}
