#include "TestForm.h"
#include "ToolkitTest.h"

#include <language/LanguageManager.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dialog form as the program's dialogs make theirs: it records what reaches it.
class DialogForm : public TestForm {
public:
    DialogForm()
        : TestForm(nullptr)
    {
    }

    std::vector<WORD> commands;
    std::vector<UINT> hotKeys;

protected:
    void OnInit() override { InitDialogMenuBar(); }
    LRESULT OnCommand(HWND, WORD id, HWND, WORD) override
    {
        commands.push_back(id);
        return 0;
    }
    LRESULT OnHotKey(HWND, int, UINT, UINT key) override
    {
        hotKeys.push_back(key);
        return 0;
    }
};

class DialogMenuBarTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The soft keys' texts are phrase keys, shown in the user's language.
        ASSERT_TRUE(CreateDirectoryW(u"\\Dialogs", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        std::string entries("ok\0OK (de)\0cancel\0Abbrechen\0", 28);
        ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Dialogs\\0407.lang", entries));
        QV_SetSettingString("ExecutablePath", "\\Dialogs\\Yarvo.exe");
        QV_SetSettingLong("Region/Language", 0x0407);
        ReleaseLanguageManager();
    }
    void TearDown() override
    {
        ReleaseLanguageManager();
        platform_test::ResetShell();
        ToolkitTest::TearDown();
    }
};

TEST_F(DialogMenuBarTest, TheFormFillsTheScreenAboveOkAndCancelAndTakesTheBackKey)
{
    for (const char16_t* platformType : { u"PocketPC", u"SmartPhone" }) {
        SCOPED_TRACE(std::string(platformType, platformType + std::char_traits<char16_t>::length(platformType)));
        testdevice::ScreenScope screen(240, 320, 96, platformType);
        SipShowIM(SIPF_ON);
        auto* form = new DialogForm;
        form->Show();
        SetActiveWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
        EXPECT_FALSE(platform_test::InputPanelVisible()) << "the input panel goes down";

        HWND bar = SHFindMenuBar(form->hwnd());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(platform_test::SoftKeyText(form->hwnd(), 0), u"OK (de)");
        EXPECT_EQ(platform_test::SoftKeyText(form->hwnd(), 1), u"Abbrechen");
        RECT area {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        const RECT rect = WindowRect(form->hwnd());
        EXPECT_EQ(rect.left, area.left);
        EXPECT_EQ(rect.right, area.right);
        EXPECT_EQ(rect.top, area.top);
        EXPECT_EQ(rect.bottom, WindowRect(bar).top) << "the form ends where the soft keys begin";

        ASSERT_TRUE(platform_test::PressSoftKey(form->hwnd(), 0));
        PlatformTest_RunUntilIdle();
        ASSERT_TRUE(platform_test::PressSoftKey(form->hwnd(), 1));
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(form->commands, (std::vector<WORD> { IDOK, IDCANCEL }));

        PlatformTest_KeyPress(VK_TBACK);
        PlatformTest_RunUntilIdle();
        ASSERT_FALSE(form->hotKeys.empty()) << "Back comes to the form";
        EXPECT_EQ(form->hotKeys.front(), static_cast<UINT>(VK_TBACK));
        EXPECT_TRUE(IsWindow(form->hwnd())) << "and does not close it";

        DestroyWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
}

}
