// Pages built the way the settings pages are: one scroll panel of rows in the tabbed form's page
// area, filled when made and stored on confirm.
#include "ControlFixture.h"
#include "TestForm.h"

#include <toolkit/EditControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/TabbedForm.h>
#include <toolkit/ThemeManager.h>

#include <common/TextConversion.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Store = std::map<std::string, std::u16string>;

class PanelPage : public ScrollPanelPage {
public:
    PanelPage(TabbedForm* form, const char* title, Store& store, std::vector<std::string>& clicks)
        : ScrollPanelPage(form)
        , m_title(title)
        , m_store(store)
        , m_clicks(clicks)
        , m_field(panel->hwnd(), 0, nullptr, false)
        , m_button(panel->hwnd(), u"Test")
    {
        panel->AddHeading(Utf8ToWide(title).c_str());
        panel->AddRow(m_field.hwnd());
        panel->AddRow(m_button.hwnd());
        FinishPanel();
        Fill();
    }

    void Fill() override { SetWindowTextW(m_field.hwnd(), m_store[m_title].c_str()); }
    void Apply() override
    {
        WCHAR text[64] = {};
        GetWindowTextW(m_field.hwnd(), text, 64);
        m_store[m_title] = text;
    }
    const char* GetTitleKey() override { return m_title.c_str(); }
    void OnCommand(HWND, WORD, HWND control, WORD code) override
    {
        if (control == m_button.hwnd() && code == BN_CLICKED)
            m_clicks.push_back(m_title);
    }

    HWND PanelWindow() const { return panel->hwnd(); }
    HWND Field() const { return m_field.hwnd(); }
    HWND Button() const { return m_button.hwnd(); }

private:
    std::string m_title;
    Store& m_store;
    std::vector<std::string>& m_clicks;
    EditControl m_field;
    PushButton m_button;
};

class SettingsPageTest : public ControlTest {
protected:
    SettingsPageTest()
    {
        store["general"] = u"Anna";
        form = new TabbedForm(u"Settings", nullptr);
        formWindow = form->hwnd();
        RECT area {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        MoveWindow(formWindow, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        for (const char* title : { "general", "display" }) {
            auto* page = new PanelPage(form, title, store, clicks);
            pages.push_back(page);
            SharedHandle<SettingsPage> handle;
            SharedHandle<SettingsPage>::Create(handle, page);
            form->AddPage(handle);
        }
        form->Show();
        SetActiveWindow(formWindow);
        PlatformTest_RunUntilIdle();
    }
    ~SettingsPageTest() override
    {
        if (IsWindow(formWindow))
            DestroyWindow(formWindow);
        PlatformTest_RunUntilIdle();
        ReleaseThemeManager();
    }

    void Click(HWND button)
    {
        RECT rect = WindowRect(button);
        PlatformTest_AdvanceInputClock(1000);
        PlatformTest_Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        PlatformTest_RunUntilIdle();
    }

    Store store;
    std::vector<std::string> clicks;
    std::vector<PanelPage*> pages;
    TabbedForm* form { nullptr };
    HWND formWindow { nullptr };
};

TEST_F(SettingsPageTest, ANewPageShowsItsStoredValuesAndConfirmStoresTheEdits)
{
    WCHAR text[64] = {};
    GetWindowTextW(pages[0]->Field(), text, 64);
    EXPECT_EQ(std::u16string(text), u"Anna");
    EXPECT_TRUE(IsWindowVisible(pages[0]->PanelWindow()));
    EXPECT_FALSE(IsWindowVisible(pages[1]->PanelWindow()));
    EXPECT_EQ(form->Heading(), u"general");

    SetWindowTextW(pages[0]->Field(), u"Anna K.");
    SetWindowTextW(pages[1]->Field(), u"large");
    SendMessageW(formWindow, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(store["general"], u"Anna K.");
    EXPECT_EQ(store["display"], u"large") << "a hidden page is applied too";
}

TEST_F(SettingsPageTest, AButtonOnAPageReachesEveryPageAndOnlyItsOwnActs)
{
    Click(pages[0]->Button());
    EXPECT_EQ(clicks, std::vector<std::string> { "general" });
}

TEST_F(SettingsPageTest, TheFocusRunsFromTheStripThroughThePageAndBack)
{
    SetFocus(form->Strip().hwnd());
    PressWith({}, VK_TAB);
    EXPECT_EQ(GetFocus(), pages[0]->Field()) << "the hidden page is passed over";
    PressWith({}, VK_TAB);
    EXPECT_EQ(GetFocus(), pages[0]->Button());
    PressWith({ VK_SHIFT }, VK_TAB);
    PressWith({ VK_SHIFT }, VK_TAB);
    EXPECT_EQ(GetFocus(), form->Strip().hwnd()) << "Shift+Tab on the first field goes back to the strip";

    // Ctrl+Tab in a field of a page switches to the next page.
    SetFocus(pages[0]->Field());
    PressWith({ VK_CONTROL }, VK_TAB);
    EXPECT_EQ(form->Strip().Selection(), 1);
    EXPECT_TRUE(IsWindowVisible(pages[1]->PanelWindow()));
    EXPECT_FALSE(IsWindowVisible(pages[0]->PanelWindow()));
}

}
