#include "ControlFixture.h"
#include "Gallery.h"

#include <toolkit/PanelControl.h>
#include <toolkit/FontCache.h>
#include <toolkit/TabbedForm.h>
#include <toolkit/ThemeManager.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A panel control painted in one colour, as a page's surface.
class ColourPanel : public PanelControl {
public:
    ColourPanel(HWND parent, COLORREF colour)
        : PanelControl(GetControlWindowClass().Name(), u"", WS_CHILD | WS_TABSTOP, 0, 0, 0, 0, parent, nullptr)
        , m_colour(colour)
    {
    }

protected:
    void DrawContent(HDC dc, const RECT& rect) override
    {
        RECT inner = rect;
        InflateRect(&inner, -6, -6);
        HBRUSH brush = CreateSolidBrush(m_colour);
        FillRect(dc, &inner, brush);
        DeleteObject(brush);
    }

private:
    COLORREF m_colour;
};

// A page of one coloured panel that writes every call it gets into a log shared with the test.
class LoggingPage : public SettingsPage {
public:
    LoggingPage(TabbedForm* form, std::vector<std::string>& log, std::string name, COLORREF colour, int valid,
                const char* heading = "")
        : SettingsPage(form)
        , m_log(log)
        , m_name(std::move(name))
        , m_heading(heading)
        , m_valid(valid)
        , m_panel(form->hwnd(), colour)
    {
        form->PageLayout().Place(m_panel.hwnd(), form->PageArea());
        form->PageLayout().Layout(true);
        ShowWindow(m_panel.hwnd(), SW_HIDE);
    }
    ~LoggingPage() override { m_log.push_back("delete " + m_name); }

    void Show() override
    {
        ShowWindow(m_panel.hwnd(), SW_SHOW);
        m_log.push_back("show " + m_name);
        SettingsPage::Show();
    }
    void Hide() override
    {
        ShowWindow(m_panel.hwnd(), SW_HIDE);
        m_log.push_back("hide " + m_name);
    }
    void Apply() override { m_log.push_back("apply " + m_name); }
    void Layout() override { m_log.push_back("layout " + m_name); }
    int Validate() override
    {
        m_log.push_back("validate " + m_name);
        return m_valid;
    }
    const char* GetTitleKey() override { return m_name.c_str(); }
    const char* GetHeadingKey() override { return m_heading; }
    void OnCommand(HWND, WORD id, HWND control, WORD) override
    {
        m_log.push_back("command " + m_name + " " + std::to_string(id) + (control == m_panel.hwnd() ? " mine" : ""));
    }

    HWND Panel() const { return m_panel.hwnd(); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    const char* m_heading;
    int m_valid;
    ColourPanel m_panel;
};

class TabbedFormTest : public ControlTest {
protected:
    ~TabbedFormTest() override
    {
        if (IsWindow(formWindow))
            DestroyWindow(formWindow);
        PlatformTest_RunUntilIdle();
        ReleaseThemeManager();
    }

    // A full-screen form with three pages; the second refuses when `secondValid` is 0.
    void Open(int secondValid)
    {
        form = new TabbedForm(u"Options", nullptr);
        formWindow = form->hwnd();
        RECT area {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        MoveWindow(formWindow, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        const COLORREF colours[] = { RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220) };
        const char* names[] = { "first", "second", "third" };
        for (int i = 0; i < 3; ++i) {
            auto* page = new LoggingPage(form, log, names[i], colours[i], i == 1 ? secondValid : 1,
                                         i == 2 ? "third heading" : "");
            pages.push_back(page);
            SharedHandle<SettingsPage> handle;
            SharedHandle<SettingsPage>::Create(handle, page);
            form->AddPage(handle);
        }
        form->Show();
        PlatformTest_RunUntilIdle();
        log.clear();
    }

    std::vector<bool> Visible() const
    {
        std::vector<bool> visible;
        for (LoggingPage* page : pages)
            visible.push_back(IsWindowVisible(page->Panel()) != FALSE);
        return visible;
    }

    std::vector<std::string> log;
    std::vector<LoggingPage*> pages;
    TabbedForm* form { nullptr };
    HWND formWindow { nullptr };
};

TEST_F(TabbedFormTest, ShowsOnlyTheSelectedPage)
{
    Open(1);
    EXPECT_EQ(GetFocus(), form->Strip().hwnd()) << "the strip has the focus first";
    EXPECT_EQ(Visible(), (std::vector<bool> { true, false, false }));
    EXPECT_EQ(form->Heading(), u"first") << "a page without a heading is headed by its title";

    RECT third {};
    SendMessageW(form->Strip().hwnd(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
    Tap(form->Strip().hwnd(), (third.left + third.right) / 2, (third.top + third.bottom) / 2);
    EXPECT_EQ(Visible(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ(log, (std::vector<std::string> { "hide first", "hide second", "hide third", "show third" }))
        << "every page is hidden, not only the one shown";
    EXPECT_EQ(form->Heading(), u"third heading");

    // Only the third page's colour is on the screen under the strip.
    UpdateWindow(formWindow);
    PlatformTest_RunUntilIdle();
    RECT panel {};
    GetWindowRect(pages[2]->Panel(), &panel);
    EXPECT_GE(panel.top, GetThemeManager()->CurrentTheme()->TabHeight()) << "pages sit below the strip";
    EXPECT_EQ(PlatformTest_ScreenPixel((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2), RGB(0, 0, 220));

    // Ctrl+Tab from a page's control moves on to the next page.
    log.clear();
    SetFocus(pages[2]->Panel());
    PlatformTest_KeyDown(VK_CONTROL);
    Press(VK_TAB);
    PlatformTest_KeyUp(VK_CONTROL);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(form->Strip().Selection(), 0);
    EXPECT_EQ(Visible(), (std::vector<bool> { true, false, false }));
}

TEST_F(TabbedFormTest, ConfirmAppliesOnlyWhenEveryPageAgrees)
{
    struct Case {
        int secondValid;
        std::vector<std::string> log;
        bool open;
    };
    const Case cases[] = {
        { 0, { "validate first", "validate second", "validate third" }, true },
        { 1,
          { "validate first", "validate second", "validate third", "apply first", "apply second", "apply third",
            "delete first", "delete second", "delete third" },
          false },
    };
    for (const Case& c : cases) {
        pages.clear();
        Open(c.secondValid);
        SendMessageW(formWindow, WM_COMMAND, IDOK, 0);
        PlatformTest_RunUntilIdle();
        std::vector<std::string> seen;
        for (const std::string& line : log)
            if (line.rfind("command", 0) != 0)
                seen.push_back(line);
        EXPECT_EQ(seen, c.log) << "second page valid " << c.secondValid;
        EXPECT_EQ(IsWindow(formWindow) != FALSE, c.open) << "second page valid " << c.secondValid;
        if (IsWindow(formWindow))
            DestroyWindow(formWindow);
        PlatformTest_RunUntilIdle();
        log.clear();
    }
}

TEST_F(TabbedFormTest, CommandsReachEveryPageAndCancelCloses)
{
    Open(1);
    SendMessageW(formWindow, WM_COMMAND, MAKEWPARAM(77, 0), reinterpret_cast<LPARAM>(pages[1]->Panel()));
    EXPECT_EQ(log, (std::vector<std::string> { "command first 77", "command second 77 mine", "command third 77" }));
    EXPECT_TRUE(IsWindow(formWindow));
    log.clear();
    SendMessageW(formWindow, WM_COMMAND, IDCANCEL, 0);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(IsWindow(formWindow));
    EXPECT_EQ(std::count(log.begin(), log.end(), "apply first"), 0);
    EXPECT_EQ(log.back(), "delete third");
}

TEST_F(TabbedFormTest, ResizingLaysOutEveryPage)
{
    Open(1);
    MoveWindow(formWindow, 0, 40, 240, 200, TRUE);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(std::count(log.begin(), log.end(), "layout first"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "layout third"), 1);
    RECT strip {};
    GetClientRect(form->Strip().hwnd(), &strip);
    EXPECT_EQ(strip.right, 240);
}

class PanelTest : public ControlTest {
protected:
    PanelTest()
    {
        MoveWindow(panel.hwnd(), 10, 80, 100, 40, TRUE);
        ShowWindow(panel.hwnd(), SW_SHOW);
        PlatformTest_RunUntilIdle();
    }
    ~PanelTest() override { ReleaseThemeManager(); }

    ColourPanel panel { host.hwnd(), RGB(10, 20, 30) };
};

TEST_F(PanelTest, TapFocusesAndTheFocusIsDrawnKeysMoveItOn)
{
    EXPECT_FALSE(panel.IsFocused());
    Tap(panel.hwnd(), 50, 20);
    EXPECT_EQ(GetFocus(), panel.hwnd());
    EXPECT_TRUE(panel.IsFocused());
    UpdateWindow(panel.hwnd());
    EXPECT_EQ(Pixel(panel.hwnd(), 50, 20), RGB(10, 20, 30)) << "the content";
    // The focus rectangle: every other pixel of the line 2 px inside the edge inverted, so it
    // shows whatever the panel's colour, and gone with the focus.
    auto row = [this] {
        std::vector<COLORREF> pixels;
        for (int x = 3; x < 97; ++x)
            pixels.push_back(Pixel(panel.hwnd(), x, 2));
        return pixels;
    };
    std::vector<COLORREF> focused = row();
    const COLORREF inverted = RGB(255 - GetRValue(focused.front()), 255 - GetGValue(focused.front()),
                                  255 - GetBValue(focused.front()));
    EXPECT_NE(std::count(focused.begin(), focused.end(), inverted), 0);

    Press(VK_DOWN);
    Press(VK_LEFT);
    EXPECT_EQ(host.focusMoves, (std::vector<WPARAM> { 0, 1 }));
    SetFocus(host.hwnd());
    UpdateWindow(panel.hwnd());
    EXPECT_FALSE(panel.IsFocused());
    std::vector<COLORREF> plain = row();
    EXPECT_NE(plain, focused);
    EXPECT_LT(std::count(plain.begin(), plain.end(), inverted), std::count(focused.begin(), focused.end(), inverted));
}

}

namespace {

// A settings page of the platform's labels, fields and a check box.
class FieldsPage : public SettingsPage {
public:
    FieldsPage(TabbedForm* form, const char* title, std::vector<const char16_t*> labels) : SettingsPage(form), m_title(title)
    {
        int row = GetLineHeight() * 4 / 3;
        int margin = row * 2 / 5;
        int y = form->PageArea().top + margin;
        for (const char16_t* label : labels) {
            Add(form, u"STATIC", label, 0, y, row);
            y += row;
            Add(form, u"EDIT", u"", WS_BORDER | WS_TABSTOP, y, row);
            y += row + margin;
        }
        HWND check = Add(form, u"BUTTON", u"Remember", BS_AUTOCHECKBOX | WS_TABSTOP, y, row);
        SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
        form->PageLayout().Layout(true);
        Hide();
    }
    ~FieldsPage() override
    {
        for (HWND child : m_children)
            DestroyWindow(child);
    }

    void Show() override
    {
        for (HWND child : m_children)
            ShowWindow(child, SW_SHOW);
        SettingsPage::Show();
    }
    void Hide() override
    {
        for (HWND child : m_children)
            ShowWindow(child, SW_HIDE);
    }
    const char* GetTitleKey() override { return m_title; }

private:
    HWND Add(TabbedForm* form, LPCWSTR className, LPCWSTR text, DWORD style, int y, int height)
    {
        HWND child = CreateWindowExW(0, className, text, WS_CHILD | style, 0, 0, 0, 0, form->hwnd(), nullptr, nullptr,
                                     nullptr);
        Font* font = GetNormalFont();
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->Handle() : nullptr), 0);
        int margin = height * 2 / 5;
        LayoutSpec spec;
        spec.left = margin;
        spec.top = y;
        spec.right = -margin;
        spec.bottom = y + height;
        form->PageLayout().Place(child, spec);
        m_children.push_back(child);
        return child;
    }

    const char* m_title;
    std::vector<HWND> m_children;
};

const bool kTabbedFormScreen = AddGalleryScreen({ "tabbedform",
                                                  [](HWND& focus) -> Form* {
                                                      auto* form = new TabbedForm(u"Settings", nullptr);
                                                      FitToWorkArea(*form);
                                                      const std::pair<const char*, std::vector<const char16_t*>> pages[] = {
                                                          { "General", { u"Nickname", u"Status message" } },
                                                          { "Display", { u"Font size" } },
                                                          { "Alerts", { u"Sound" } },
                                                          { "Connection", { u"Server" } },
                                                          { "Regional", { u"Time zone" } },
                                                      };
                                                      for (const auto& [title, labels] : pages) {
                                                          SharedHandle<SettingsPage> page;
                                                          SharedHandle<SettingsPage>::Create(page, new FieldsPage(form, title, labels));
                                                          form->AddPage(page);
                                                      }
                                                      focus = form->Strip().hwnd();
                                                      return form;
                                                  },
                                                  [](const Theme& theme) { return theme.PanelFill; } });

}
