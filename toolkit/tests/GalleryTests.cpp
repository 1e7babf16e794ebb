// Every screen part in each theme at both screen sizes, written as pictures to look at:
// gallery/<part>-<theme>-<width>x<height>.png in the build folder.
#include "Gallery.h"
#include "ToolkitTest.h"

#include <toolkit/Form.h>
#include <toolkit/FontCache.h>

#include <common/PaintDC.h>
#include <common/SelectedObject.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kPremium = "1050624";

struct ScreenSize {
    int width, height, dpi;
};
const ScreenSize kSizes[] = { { 240, 320, 96 }, { 480, 640, 192 } };

std::vector<GalleryScreen>& AddedScreens()
{
    static std::vector<GalleryScreen> screens;
    return screens;
}

}

void FitToWorkArea(Form& form)
{
    RECT area {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    MoveWindow(form.hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
}

bool AddGalleryScreen(GalleryScreen screen)
{
    AddedScreens().push_back(std::move(screen));
    return true;
}

StackedScreen::StackedScreen()
    : Form(u"Gallery", nullptr)
    , m_next(margin)
{
    FitToWorkArea(*this);
}

LRESULT StackedScreen::OnPaint(HWND window)
{
    PaintDC paint(window);
    RECT client {};
    GetClientRect(window, &client);
    GetThemeManager()->CurrentTheme()->FillBackground(paint.Handle(), client);
    return 0;
}

void StackedScreen::Stack(const std::vector<Window*>& controls, int lines)
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    const int count = static_cast<int>(controls.size());
    // Equal shares of the width inside the margins, a margin between them.
    const int share = (client.right - margin * (count + 1)) / count;
    for (int i = 0; i < count; ++i) {
        LayoutSpec spec;
        spec.top = m_next;
        spec.bottom = m_next + rowHeight * lines;
        spec.left = margin + i * (share + margin);
        spec.right = i == count - 1 ? -margin : spec.left + share;
        layout->Place(controls[static_cast<size_t>(i)]->hwnd(), spec);
    }
    m_next += rowHeight * lines + gap;
}

namespace {

// A full-screen form that paints a scene through the current theme.
class SceneForm : public Form {
public:
    using Painter = std::function<void(Theme&, HDC, const RECT&, int rowHeight, int margin)>;

    explicit SceneForm(Painter painter)
        : Form(u"Gallery", nullptr)
        , m_painter(std::move(painter))
    {
        FitToWorkArea(*this);
    }

    int RowHeight() const { return rowHeight; }
    int Margin() const { return margin; }
    int Gap() const { return gap; }
    void Place(HWND child, const LayoutSpec& spec) { layout->Place(child, spec); }

protected:
    LRESULT OnPaint(HWND window) override
    {
        PaintDC paint(window);
        RECT client {};
        GetClientRect(window, &client);
        Theme& theme = *GetThemeManager()->CurrentTheme();
        theme.FillBackground(paint.Handle(), client);
        if (m_painter)
            m_painter(theme, paint.Handle(), client, rowHeight, margin);
        return 0;
    }

private:
    Painter m_painter;
};

void Text(HDC dc, Font* font, COLORREF colour, RECT rect, LPCWSTR text, UINT flags)
{
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &rect, flags | DT_NOPREFIX);
}

// The parts of the theme as the screens compose them: a heading, tabs, rows, toggles, a button,
// an edit field, a scrolling label, badges and a panel with its arrows.
void PaintThemeSheet(Theme& theme, HDC dc, const RECT& client, int row, int margin)
{
    int dpi = GetLogPixelsY();
    int width = client.right;
    int y = 0;
    RECT heading { 0, y, width, y + row * 3 / 2 };
    theme.DrawHeading(dc, heading);
    Text(dc, GetLargeBoldFont(), theme.HeadingText, { margin, heading.top, width, heading.bottom }, u"Settings",
         DT_SINGLELINE | DT_VCENTER);
    y = heading.bottom;

    int tabHeight = theme.TabHeight();
    RECT strip { 0, y, width, y + tabHeight };
    theme.DrawTabStripBackground(dc, strip);
    LPCWSTR tabs[] = { u"Chats", u"Contacts", u"Groups" };
    int tabWidth = width / 3;
    for (int i = 0; i < 3; ++i) {
        RECT tab { i * tabWidth, strip.top, (i + 1) * tabWidth - 1, strip.bottom - 1 };
        theme.DrawTab(dc, tab, i == 0, i == 0, 2 * dpi / 96);
        RECT margins {};
        theme.TabMargins(&margins);
        Text(dc, GetSmallFont(), i == 0 ? theme.SelectedTabText : theme.TabText,
             { tab.left, tab.top + margins.top, tab.right, tab.bottom }, tabs[i], DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    y = strip.bottom;

    RECT list { 0, y, width, y + row * 3 };
    theme.DrawListBackground(dc, list, false, nullptr);
    LPCWSTR rows[] = { u"Selected row", u"Another row", u"A rounded row" };
    for (int i = 0; i < 3; ++i) {
        RECT item { 0, y + i * row, width, y + (i + 1) * row };
        if (i < 2) {
            theme.DrawSeparatedItemBackground(dc, item, i == 0, true, 0);
        } else {
            theme.DrawRoundedItem(dc, item, false, false);
        }
        theme.DrawItemText(dc, item, rows[i]);
    }
    y = list.bottom + margin;

    int half = width / 2;
    theme.DrawCheckBox(dc, { margin, y, half, y + row * 3 / 4 }, u"Remember", true, true, false);
    theme.DrawCheckBox(dc, { half, y, width - margin, y + row * 3 / 4 }, u"Sounds", true, false, false);
    y += row;
    theme.DrawCheckBox(dc, { margin, y, half, y + row * 3 / 4 }, u"Online", true, true, true);
    theme.DrawCheckBox(dc, { half, y, width - margin, y + row * 3 / 4 }, u"Away", false, true, true);
    y += row;

    RECT button { margin, y, half - margin / 2, y + row };
    theme.DrawButtonFace(dc, button);
    RECT edge = button;
    theme.DrawEdge(dc, &edge, Theme::RaisedOuter | Theme::RaisedInner, 15);
    Text(dc, GetNormalFont(), theme.ButtonText, button, u"Send", DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    RECT field { half + margin / 2, y, width - margin, y + row };
    {
        GdiObject pen;
        pen.CreatePen(theme.EditBorder, 1);
        GdiObject brush(CreateSolidBrush(theme.WindowBackground));
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, brush.Get());
        Rectangle(dc, field.left, field.top, field.right, field.bottom);
    }
    Text(dc, GetNormalFont(), theme.DimText, { field.left + margin / 2, field.top, field.right, field.bottom },
         u"Type here", DT_SINGLELINE | DT_VCENTER);
    y += row + margin;

    theme.DrawScrollingLabel(dc, { margin, y, width - margin, y + row }, u"A status message wider than the label", 0,
                             false);
    y += row + margin;

    ContactData contact {};
    contact.privileges = 0x1000;
    int32_t admin = 1;
    RECT name { margin, y, width - margin, y + row };
    Text(dc, GetBoldFont(), theme.ContactNameText, name, u"Anna", DT_SINGLELINE | DT_VCENTER);
    theme.DrawContactBadges(dc, name, &contact, &admin);
    y += row;

    RECT panel { 0, client.bottom - row * 3 / 2, width, client.bottom };
    theme.DrawPanel(dc, panel);
    int arrow = row;
    int middle = (panel.top + panel.bottom) / 2;
    // The scroll buttons of a tab strip.
    for (bool left : { true, false }) {
        RECT face { left ? margin : width - margin - arrow, middle - arrow / 2, left ? margin + arrow : width - margin,
                    middle + arrow / 2 };
        theme.FillGradientRgb(dc, face, theme.ScrollArrowGradient.top.Packed(), theme.ScrollArrowGradient.bottom.Packed());
        theme.DrawArrow(dc, face, left ? Theme::ArrowLeft : Theme::ArrowRight, theme.ScrollArrowOutline);
    }
    theme.DrawDropTriangle(dc, { half - arrow / 2, middle - arrow / 2, half + arrow / 2, middle + arrow / 2 });
}

// A form as the settings screens build it: labels, edit fields and a check box of the platform,
// placed by the layout and coloured by the form. Returns the control to focus: the check box, so
// that the input panel stays down and the fields show whole.
HWND AddSettingsControls(SceneForm& form)
{
    int row = form.RowHeight();
    int margin = form.Margin();
    int y = margin;
    auto add = [&](LPCWSTR className, LPCWSTR text, DWORD style, int height) {
        HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, form.hwnd(),
                                     nullptr, nullptr, nullptr);
        Font* font = GetNormalFont();
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->Handle() : nullptr), 0);
        LayoutSpec spec;
        spec.left = margin;
        spec.top = y;
        spec.right = -margin;
        spec.bottom = y + height;
        form.Place(child, spec);
        y += height + form.Gap();
        return child;
    };
    add(u"STATIC", u"Nickname", 0, row);
    add(u"EDIT", u"Anna", WS_BORDER | WS_TABSTOP, row);
    add(u"STATIC", u"Status message", 0, row);
    add(u"EDIT", u"At the lake until six, then home", WS_BORDER | WS_TABSTOP | ES_MULTILINE, row * 2);
    HWND check = add(u"BUTTON", u"Show me as online", BS_AUTOCHECKBOX | WS_TABSTOP, row);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    return check;
}

struct Scene {
    const char* name;
    SceneForm::Painter painter;
    std::function<HWND(SceneForm&)> populate;
};

const Scene kScenes[] = {
    { "theme", PaintThemeSheet, nullptr },
    { "form", nullptr, AddSettingsControls },
};

// The shell's bar is made for the screen it first appears on; a new screen gets a new bar.
void ForgetNavigationBar()
{
    if (HWND bar = FindWindowW(u"HHTaskBar", nullptr))
        DestroyWindow(bar);
    // So is the input panel.
    if (HWND panel = FindWindowW(u"SipWndClass", nullptr))
        DestroyWindow(panel);
}

// Lays out, shows and focuses the form, saves the screen and checks the form's top-left pixel (a
// margin where no part is, or the heading), then closes the form.
void Shoot(Form& form, HWND focus, const std::filesystem::path& file, COLORREF corner)
{
    SendMessageW(form.hwnd(), WM_SIZE, 0, 0);
    form.Show();
    SetActiveWindow(form.hwnd());
    PlatformTest_RunUntilIdle();
    if (focus)
        SendMessageW(form.hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), 1);
    PlatformTest_RunUntilIdle();
    const std::string name = file.filename().string();
    EXPECT_TRUE(PlatformTest_SaveScreenshot(file.string().c_str())) << name;
    RECT area {};
    GetWindowRect(form.hwnd(), &area);
    EXPECT_EQ(PlatformTest_ScreenPixel(area.left + 1, area.top), corner) << name;
    DestroyWindow(form.hwnd());
    PlatformTest_RunUntilIdle();
}

class Gallery : public ToolkitTest { };

TEST_F(Gallery, EveryPartInEveryThemeAtBothSizes)
{
    std::filesystem::path folder = YARVO_GALLERY_DIR;
    std::filesystem::create_directories(folder);
    for (const ScreenSize& size : kSizes) {
        testdevice::ScreenScope screen(size.width, size.height, size.dpi, u"PocketPC");
        ForgetNavigationBar();
        ResetFonts();
        QV_SetVariantString("my_profile/privileges", kPremium);
        ThemeManager* manager = GetThemeManager();
        for (uint32_t index = 0; index < manager->ThemeCount(); ++index) {
            manager->SelectTheme(index);
            ASSERT_EQ(manager->CurrentIndex(), index);
            char themeName[260] = {};
            manager->GetThemeName(index, themeName, sizeof(themeName));
            const Theme& theme = *manager->CurrentTheme();
            const std::string suffix = std::string("-") + themeName + "-" + std::to_string(size.width) + "x" +
                std::to_string(size.height) + ".png";
            for (const Scene& scene : kScenes) {
                auto* form = new SceneForm(scene.painter);
                HWND focus = scene.populate ? scene.populate(*form) : nullptr;
                const ColourTriple& start = theme.HeadingStartEven;
                Shoot(*form, focus, folder / (scene.name + suffix),
                      scene.painter ? RGB(start.red, start.green, start.blue) : theme.WindowBackground);
            }
            for (const GalleryScreen& screen : AddedScreens()) {
                HWND focus = nullptr;
                Form* form = screen.make(focus);
                ASSERT_NE(form, nullptr) << screen.name;
                Shoot(*form, focus, folder / (screen.name + suffix), screen.corner(theme));
            }
        }
        ReleaseThemeManager();
    }
    ResetFonts();
    // The last screen's bar would cover the top of the next test's screen.
    platform_test::ResetShell();
}

}
