// How each screen of the program is sized by the shell on either kind of phone: the main window
// and the about window fill the whole touch screen, the map's forms the whole keypad screen; a
// form sized only to the work area follows the input panel when it comes up.
#include "MapFixture.h"

#include "map/GeotagWizard.h"
#include "map/LocationDetailsForm.h"
#include "shell/AboutWindow.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <toolkit/Window.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A form of the program, shown; `close` takes it away again.
struct ShownForm {
    HWND window { nullptr };
    std::function<void()> close;
};

struct SizingCase {
    const char* name;
    const char16_t* platformType;
    std::function<ShownForm(LocationData&)> open;
    bool followsInputPanel;
};

ShownForm OpenMainWindow(LocationData&)
{
    MainWindow* main = GetMainWindow();
    return { main ? main->hwnd() : nullptr, [] { DeleteComponent(Components().mainWindow); } };
}

ShownForm OpenAboutWindow(LocationData&)
{
    AboutWindow* about = GetAboutWindow();
    if (!about)
        return {};
    about->Show();
    const HWND window = about->hwnd();
    return { window, [window] { DestroyWindow(window); } };
}

ShownForm OpenGeotagWizard(LocationData& record)
{
    auto* wizard = new GeotagWizard(nullptr, &record, nullptr, nullptr);
    wizard->Show();
    const HWND window = wizard->hwnd();
    return { window, [window] { DestroyWindow(window); } };
}

ShownForm OpenLocationDetails(LocationData& location)
{
    LocationDetailsForm* form = ShowLocationDetails(location);
    if (!form)
        return {};
    const HWND window = form->hwnd();
    return { window, [window] { DestroyWindow(window); } };
}

class FormSizingTest : public MapWorldTest, public ::testing::WithParamInterface<SizingCase> {
protected:
    FormSizingTest()
    {
        // A stored account: no sign-up wizard comes over the main window.
        QV_SetSettingString("connection.user", "demo");
        location.size = sizeof location;
        location.mask = kLocationMaskName | kLocationMaskCountry | kLocationMaskLatitude | kLocationMaskLongitude;
        std::strcpy(location.name, "Mitte");
        std::strcpy(location.country, "DE");
        location.latitude = 52.52f;
        location.longitude = 13.40f;
    }
    ~FormSizingTest() override
    {
        SipShowIM(SIPF_OFF);
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    static RECT WindowRectOf(HWND window)
    {
        RECT rect {};
        GetWindowRect(window, &rect);
        return rect;
    }

    LocationData location {};
};

TEST_P(FormSizingTest, TheShellSizesTheFormForItsPhone)
{
    const SizingCase& test = GetParam();
    testdevice::ScreenScope screen(240, 320, 96, test.platformType);
    ShownForm form = test.open(location);
    ASSERT_NE(form.window, nullptr);
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(IsWindowVisible(form.window));
    const RECT before = WindowRectOf(form.window);
    EXPECT_EQ(before.bottom, WindowRectOf(SHFindMenuBar(form.window)).top) << "it ends where the soft keys begin";

    SipShowIM(SIPF_ON);
    PlatformTest_RunUntilIdle();
    const RECT after = WindowRectOf(form.window);
    if (test.followsInputPanel) {
        SIPINFO panel {};
        panel.cbSize = sizeof panel;
        ASSERT_TRUE(SipGetInfo(&panel));
        EXPECT_LT(after.bottom, before.bottom) << "it makes room for the input panel";
        EXPECT_EQ(after.bottom, panel.rcSipRect.top);
    } else {
        EXPECT_EQ(after.bottom, before.bottom) << "a full-screen form stays as it is";
    }
    form.close();
    PlatformTest_RunUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormSizingTest,
    // A keypad phone has no input panel: there every form keeps its size.
    ::testing::Values(SizingCase { "MainWindowOnTouch", u"PocketPC", OpenMainWindow, false },
                      SizingCase { "MainWindowOnKeypad", u"SmartPhone", OpenMainWindow, false },
                      SizingCase { "AboutWindowOnTouch", u"PocketPC", OpenAboutWindow, false },
                      SizingCase { "AboutWindowOnKeypad", u"SmartPhone", OpenAboutWindow, false },
                      SizingCase { "GeotagWizardOnTouch", u"PocketPC", OpenGeotagWizard, true },
                      SizingCase { "GeotagWizardOnKeypad", u"SmartPhone", OpenGeotagWizard, false },
                      SizingCase { "LocationDetailsOnTouch", u"PocketPC", OpenLocationDetails, true },
                      SizingCase { "LocationDetailsOnKeypad", u"SmartPhone", OpenLocationDetails, false }),
    [](const ::testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.name); });

}
