#include "ControlFixture.h"
#include "Gallery.h"

#include <toolkit/EditControl.h>
#include <toolkit/FontCache.h>
#include <toolkit/PushButton.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/WizardForm.h>

#include <api/Api.h>
#include <common/TextConversion.h>

#include <algorithm>
#include <memory>

namespace {

// A wizard filling the work area that counts its confirmations and tells when it is gone.
class TestWizard : public WizardForm {
public:
    explicit TestWizard(bool* deleted, bool withButtons = false)
        : WizardForm(u"Wizard", nullptr)
        , m_deleted(deleted)
    {
        RECT area {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        MoveWindow(hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
        if (withButtons) {
            confirmControl = std::make_unique<PushButton>(hwnd(), u"next");
            cancelControl = std::make_unique<PushButton>(hwnd(), u"cancel");
            MoveWindow(confirmControl->hwnd(), 10, 200, 100, 30, FALSE);
            MoveWindow(cancelControl->hwnd(), 120, 200, 100, 30, FALSE);
        }
    }
    ~TestWizard() override { *m_deleted = true; }

    int confirmed { 0 };
    HWND confirmButton() const { return confirmControl ? confirmControl->hwnd() : nullptr; }
    HWND cancelButton() const { return cancelControl ? cancelControl->hwnd() : nullptr; }
    LayoutManager& Layout() { return *layout; }
    using WizardForm::FinishPage;
    using WizardForm::page;
    using WizardForm::RemovePage;
    using WizardForm::StartPage;

protected:
    void Confirm() override { ++confirmed; }

private:
    bool* m_deleted;
};

class WizardTest : public ControlTest {
protected:
    TestWizard* Open(bool withButtons = false)
    {
        auto* wizard = new TestWizard(&m_deleted, withButtons);
        wizard->Show();
        SetActiveWindow(wizard->hwnd());
        PumpAsProgram();
        m_wizard = wizard;
        return wizard;
    }
    void TearDown() override
    {
        if (!m_deleted && m_wizard)
            DestroyWindow(m_wizard->hwnd());
        PlatformTest_RunUntilIdle();
    }
    // The program's loop: the foreground form gets dialog keys first.
    static void PumpAsProgram()
    {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            HWND foreground = GetForegroundWindow();
            if (foreground && IsDialogMessageW(foreground, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    static COLORREF ClientPixel(HWND window, int x, int y) { return Pixel(window, x, y); }

    bool m_deleted { false };
    TestWizard* m_wizard { nullptr };
};

TEST_F(WizardTest, ConfirmingAndCancellingByKeysCommandsAndButtons)
{
    enum class Input { Enter, Escape, OkCommand, CancelCommand, ConfirmButton, CancelButton };
    struct Case {
        Input input;
        int confirmed;
        bool closed;
    };
    const Case cases[] = {
        { Input::Enter, 1, false },         { Input::OkCommand, 1, false },      { Input::ConfirmButton, 1, false },
        { Input::Escape, 0, true },          { Input::CancelCommand, 0, true },   { Input::CancelButton, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.input));
        m_deleted = false;
        TestWizard* wizard = Open(true);
        switch (c.input) {
        case Input::Enter:
        case Input::Escape:
            PlatformTest_KeyPress(c.input == Input::Enter ? VK_RETURN : VK_ESCAPE);
            break;
        case Input::OkCommand:
        case Input::CancelCommand:
            PostMessageW(wizard->hwnd(), WM_COMMAND, c.input == Input::OkCommand ? IDOK : IDCANCEL, 0);
            break;
        case Input::ConfirmButton:
        case Input::CancelButton: {
            POINT p = OnScreen(c.input == Input::ConfirmButton ? wizard->confirmButton() : wizard->cancelButton(), 20, 15);
            PlatformTest_AdvanceInputClock(1000);
            PlatformTest_Tap(p.x, p.y);
            break;
        }
        }
        const int confirmedBefore = wizard->confirmed;
        PumpAsProgram();
        EXPECT_EQ(m_deleted, c.closed);
        if (!m_deleted) {
            EXPECT_EQ(wizard->confirmed - confirmedBefore, c.confirmed);
            DestroyWindow(wizard->hwnd());
            PumpAsProgram();
        }
        ASSERT_TRUE(m_deleted);
    }
    m_wizard = nullptr;
}

TEST_F(WizardTest, HeadingBarIs76PixelsHighAt192DpiAndPagesStartUnderIt)
{
    testdevice::ScreenScope screen(480, 640, 192, u"PocketPC");
    ResetFonts();
    TestWizard* wizard = Open();
    EXPECT_EQ(wizard->HeadingHeight(), 76);
    HWND page = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, wizard->hwnd(), nullptr, nullptr,
                                nullptr);
    wizard->Layout().Fill(page);
    wizard->Layout().Layout(true);
    RECT placed {};
    GetWindowRect(page, &placed);
    MapWindowPoints(nullptr, wizard->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.top, 76);
    DestroyWindow(page);

    wizard->SetHeadingText(u"Welcome");
    PumpAsProgram();
    const Theme& theme = *GetThemeManager()->CurrentTheme();
    RECT client {};
    GetClientRect(wizard->hwnd(), &client);
    EXPECT_EQ(ClientPixel(wizard->hwnd(), client.right - 2, 75), theme.HeadingBottomLine);
    EXPECT_EQ(ClientPixel(wizard->hwnd(), client.right - 2, 76), theme.WindowBackground);
    // The heading text sits in the bar, from the form's margin on.
    int textPixels = 0;
    for (int y = 0; y < 76; ++y)
        for (int x = 0; x < client.right / 2; ++x)
            textPixels += ClientPixel(wizard->hwnd(), x, y) == theme.HeadingText ? 1 : 0;
    EXPECT_GT(textPixels, 50);

    wizard->SetHeadingText(nullptr);
    PumpAsProgram();
    EXPECT_TRUE(wizard->heading().empty());
    int left = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < client.right / 2; ++x)
            left += ClientPixel(wizard->hwnd(), x, y) == theme.HeadingText ? 1 : 0;
    EXPECT_LT(left, textPixels / 10);
}

// A heading too long for the bar's width wraps at words onto a second line in the bar, kept off
// its right edge; a short one stays one line.
TEST_F(WizardTest, ALongHeadingWrapsInsideTheBar)
{
    struct Case {
        const char16_t* heading;
        int lines;
    };
    const Case cases[] = {
        { u"Welcome", 1 },
        { u"A group of that name exists already", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.heading));
        m_deleted = false;
        TestWizard* wizard = Open();
        wizard->SetHeadingText(c.heading);
        PumpAsProgram();
        const Theme& theme = *GetThemeManager()->CurrentTheme();
        RECT client {};
        GetClientRect(wizard->hwnd(), &client);
        // The rows of the bar holding heading text, in runs: one run a line.
        int lines = 0;
        bool inLine = false;
        int rightmost = -1;
        for (int y = 0; y < wizard->HeadingHeight(); ++y) {
            bool text = false;
            for (int x = 0; x < client.right; ++x) {
                if (ClientPixel(wizard->hwnd(), x, y) == theme.HeadingText) {
                    text = true;
                    rightmost = std::max(rightmost, x);
                }
            }
            lines += text && !inLine ? 1 : 0;
            inLine = text;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_LT(rightmost, client.right - 2) << "nothing runs off the bar";
        DestroyWindow(wizard->hwnd());
        PumpAsProgram();
    }
    m_wizard = nullptr;
}

COLORREF Blend(COLORREF start, COLORREF end, int phase)
{
    auto mix = [phase](int a, int b) { return (a * (12 - phase) + b * phase) / 12; };
    return RGB(mix(GetRValue(start), GetRValue(end)), mix(GetGValue(start), GetGValue(end)),
               mix(GetBValue(start), GetBValue(end)));
}

TEST_F(WizardTest, BusyDotsPulseOneAfterAnotherOnTheClock)
{
    TestWizard* wizard = Open();
    wizard->ShowBusy(true, nullptr);
    PumpAsProgram();
    ASSERT_NE(wizard->busyIndicator(), nullptr);
    HWND busy = wizard->busyIndicator()->hwnd();
    RECT client {};
    GetClientRect(busy, &client);
    RECT placed {};
    GetWindowRect(busy, &placed);
    MapWindowPoints(nullptr, wizard->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.top, wizard->HeadingHeight());

    const Theme& theme = *GetThemeManager()->CurrentTheme();
    const int rowLeft = (client.right - 128) / 2;
    const int centreY = (client.bottom - 32) / 2 + 16;
    auto centreX = [&](int dot) { return rowLeft + 32 * dot + 16; };
    // At once: only the cores.
    for (int dot = 0; dot < 4; ++dot) {
        SCOPED_TRACE(dot);
        EXPECT_EQ(Pixel(busy, centreX(dot), centreY), theme.BusyDotFill);
        EXPECT_EQ(Pixel(busy, centreX(dot) - 10, centreY), theme.WindowBackground);
    }
    // After 1.1 s the first dot has its largest halo (radius 14), the second a small one (radius
    // 6), the others none yet.
    Later(1100);
    // The frame timer runs on the host's clock until timers follow the device's; the paint reads
    // the device's tick count.
    InvalidateRect(busy, nullptr, FALSE);
    UpdateWindow(busy);
    EXPECT_EQ(Pixel(busy, centreX(0), centreY), theme.BusyDotFill);
    EXPECT_EQ(Pixel(busy, centreX(0) - 10, centreY), Blend(theme.BusyDotStart, theme.BusyDotEnd, 11));
    EXPECT_EQ(Pixel(busy, centreX(0), centreY + 12), Blend(theme.BusyDotStart, theme.BusyDotEnd, 11));
    EXPECT_EQ(Pixel(busy, centreX(0) - 15, centreY), theme.WindowBackground);
    EXPECT_EQ(Pixel(busy, centreX(1) - 6, centreY), Blend(theme.BusyDotStart, theme.BusyDotEnd, 5));
    EXPECT_EQ(Pixel(busy, centreX(1) - 10, centreY), theme.WindowBackground);
    for (int dot = 2; dot < 4; ++dot)
        EXPECT_EQ(Pixel(busy, centreX(dot) - 10, centreY), theme.WindowBackground) << dot;

    // A second call takes the indicator away.
    wizard->ShowBusy(true, nullptr);
    PumpAsProgram();
    EXPECT_EQ(wizard->busyIndicator(), nullptr);
    EXPECT_FALSE(IsWindow(busy));
}

TEST_F(WizardTest, BusyTextStandsCentredAboveTheDots)
{
    TestWizard* wizard = Open();
    wizard->ShowBusy(true, u"Signing in");
    PumpAsProgram();
    HWND busy = wizard->busyIndicator()->hwnd();
    RECT client {};
    GetClientRect(busy, &client);
    const Theme& theme = *GetThemeManager()->CurrentTheme();
    // One line of text and the row of 32 px together are centred; the row starts under the text.
    const int line = GetLineHeight();
    const int textTop = (client.bottom - line - 32) / 2;
    const int centreY = textTop + line + 16;
    const int dotX = (client.right - 128) / 2 + 16;
    EXPECT_EQ(Pixel(busy, dotX, centreY), theme.BusyDotFill);
    EXPECT_EQ(Pixel(busy, dotX, centreY - 7), theme.WindowBackground);
    // Where the row stands without a text is plain background now.
    EXPECT_EQ(Pixel(busy, dotX, client.bottom / 2 - 8), theme.WindowBackground);
    int ink = 0;
    int inTextColour = 0;
    int firstInk = client.bottom;
    for (int y = 0; y < centreY - 6; ++y)
        for (int x = 0; x < client.right; ++x) {
            const COLORREF pixel = Pixel(busy, x, y);
            if (pixel != theme.WindowBackground) {
                ++ink;
                firstInk = std::min(firstInk, y);
            }
            inTextColour += pixel == theme.Text ? 1 : 0;
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(inTextColour, 0);
    EXPECT_GE(firstInk, textTop);
    EXPECT_LT(firstInk, textTop + line / 2);
}

TEST_F(WizardTest, StatusTextCoversThePageAreaUntilTheNextCall)
{
    TestWizard* wizard = Open();
    wizard->ShowStatusText(u"Registration failed", true);
    PumpAsProgram();
    StaticLabel* label = wizard->statusLabel();
    ASSERT_NE(label, nullptr);
    WCHAR text[64] {};
    GetWindowTextW(label->hwnd(), text, 64);
    EXPECT_EQ(std::u16string(text), u"Registration failed");
    RECT placed {};
    GetWindowRect(label->hwnd(), &placed);
    MapWindowPoints(nullptr, wizard->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    RECT client {};
    GetClientRect(wizard->hwnd(), &client);
    // The page area below the bar, inside the form's margin.
    EXPECT_GT(placed.top, wizard->HeadingHeight());
    EXPECT_EQ(placed.bottom, client.bottom);
    EXPECT_GT(placed.left, 0);
    EXPECT_EQ(placed.left, client.right - placed.right);

    const Theme& theme = *GetThemeManager()->CurrentTheme();
    auto inkUnderBar = [&] {
        int ink = 0;
        for (int y = wizard->HeadingHeight(); y < wizard->HeadingHeight() + GetLineHeight() * 2; ++y)
            for (int x = 0; x < client.right; ++x)
                ink += ClientPixel(wizard->hwnd(), x, y) != theme.WindowBackground ? 1 : 0;
        return ink;
    };
    EXPECT_GT(inkUnderBar(), 20);
    HWND shown = label->hwnd();
    wizard->ShowStatusText(u"again", true);
    PumpAsProgram();
    EXPECT_EQ(wizard->statusLabel(), nullptr);
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_EQ(inkUnderBar(), 0);
}

// A page fills the area under the bar, shows with the focus on the control it names and goes
// with its window; removing it again does nothing.
TEST_F(WizardTest, APageFillsTheAreaUnderTheBarUntilRemoved)
{
    TestWizard* wizard = Open();
    wizard->StartPage();
    ScrollPanel* page = wizard->page();
    ASSERT_NE(page, nullptr);
    auto edit = std::make_unique<EditControl>(page->hwnd(), 0, nullptr, false);
    page->AddRow(edit->hwnd());
    wizard->FinishPage(edit->hwnd());
    PumpAsProgram();
    EXPECT_TRUE(IsWindowVisible(page->hwnd()));
    EXPECT_EQ(GetFocus(), edit->hwnd());
    RECT placed {};
    GetWindowRect(page->hwnd(), &placed);
    MapWindowPoints(nullptr, wizard->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    RECT client {};
    GetClientRect(wizard->hwnd(), &client);
    EXPECT_EQ(placed.top, wizard->HeadingHeight());
    EXPECT_EQ(placed.bottom, client.bottom);

    const HWND shown = page->hwnd();
    edit.reset();
    wizard->RemovePage();
    EXPECT_EQ(wizard->page(), nullptr);
    EXPECT_FALSE(IsWindow(shown));
    wizard->RemovePage();
    EXPECT_EQ(wizard->page(), nullptr);
}

}

namespace {

// The wizard as a sign-up shows it: its heading over a busy indicator with a text, or over a
// status text.
WizardForm* GalleryWizard(const WCHAR* heading)
{
    auto* wizard = new WizardForm(u"Gallery", nullptr);
    FitToWorkArea(*wizard);
    wizard->SetHeadingText(heading);
    return wizard;
}

COLORREF HeadingTop(const Theme& theme)
{
    return RGB(theme.HeadingStartEven.red, theme.HeadingStartEven.green, theme.HeadingStartEven.blue);
}

const bool kWizardScreens = AddGalleryScreen({ "wizard-busy",
                                               [](HWND&) -> Form* {
                                                   WizardForm* wizard = GalleryWizard(u"Create account");
                                                   wizard->ShowBusy(true, u"Creating your account, one moment");
                                                   return wizard;
                                               },
                                               HeadingTop })
    && AddGalleryScreen({ "wizard-status",
                          [](HWND&) -> Form* {
                              WizardForm* wizard = GalleryWizard(u"Registration failed");
                              wizard->ShowStatusText(u"The account could not be created.\n\nThe address is taken.",
                                                     true);
                              return wizard;
                          },
                          HeadingTop });

}
