#include "toolkit/WizardForm.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <common/SelectedObject.h>

#include <algorithm>

WizardForm::WizardForm(LPCWSTR title, HWND owner)
    : Form(title, owner)
    , m_headingHeight(2 * GetLogPixelsY() / 5)
{
    // Filling children and both overlays start under the bar.
    layout->SetTopOffset(m_headingHeight);
    contentSpec = LayoutSpec {};
    contentSpec.top = m_headingHeight;
}

// The overlays and controls are owned here; the form's window is already going.
WizardForm::~WizardForm() = default;

void WizardForm::SetHeading(const std::u16string& heading)
{
    m_heading = heading;
    Redraw(false);
}

void WizardForm::SetHeadingText(const WCHAR* heading)
{
    SetHeading(heading ? heading : u"");
}

void WizardForm::ShowStatusText(const WCHAR* text, bool show)
{
    if (show && !m_statusLabel) {
        m_statusLabel = std::make_unique<StaticLabel>(hwnd(), text ? text : u"");
        // Kept off the screen's edges by the form's margin, as every other text of a form.
        LayoutSpec spec = contentSpec;
        spec.left = margin;
        spec.top += margin;
        spec.right = -margin;
        layout->Place(m_statusLabel->hwnd(), spec);
        layout->Layout(true);
    } else if (m_statusLabel) {
        layout->Remove(m_statusLabel->hwnd());
        m_statusLabel.reset();
    }
    Redraw(false);
}

void WizardForm::ShowBusy(bool show, const WCHAR* text)
{
    if (show && !m_busyIndicator) {
        m_busyIndicator = std::make_unique<BusyIndicator>(hwnd(), text);
        layout->Place(m_busyIndicator->hwnd(), contentSpec);
        layout->Layout(true);
    } else if (m_busyIndicator) {
        layout->Remove(m_busyIndicator->hwnd());
        m_busyIndicator.reset();
    }
    Redraw(false);
}

void WizardForm::StartPage()
{
    m_page = std::make_unique<ScrollPanel>(hwnd(), nullptr);
    layout->Place(m_page->hwnd(), contentSpec);
    layout->Layout(true);
}

void WizardForm::FinishPage(HWND focus)
{
    m_page->EnableSip();
    m_page->Show();
    Redraw(false);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), 1);
}

void WizardForm::FocusWithTextChosen(HWND field)
{
    if (!field)
        return;
    SetFocus(field);
    // A field of no text (a list, a check box) only takes the focus.
    if (SendMessageW(field, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(field, EM_SETSEL, 0, -1);
}

void WizardForm::RemovePage()
{
    if (!m_page)
        return;
    layout->Remove(m_page->hwnd());
    m_page.reset();
}

LRESULT WizardForm::OnCommand(HWND window, WORD id, HWND control, WORD)
{
    const bool fromConfirm = confirmControl && control && control == confirmControl->hwnd();
    const bool fromCancel = cancelControl && control && control == cancelControl->hwnd();
    if (id == IDCANCEL || fromCancel)
        PostMessageW(window, WM_CLOSE, 0, 0);
    else if (id == IDOK || fromConfirm)
        Confirm();
    return 0;
}

LRESULT WizardForm::OnPaint(HWND window)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    BufferedPaint paint(window);
    HDC dc = paint.Handle();
    const RECT& client = paint.Client();
    theme.FillBackground(dc, client);
    const int scroll = GetScrollPos();
    RECT bar { client.left, client.top - scroll, client.right, client.top - scroll + m_headingHeight };
    theme.DrawHeading(dc, bar);
    if (!m_heading.empty()) {
        Font* font = GetLargeBoldFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, theme.HeadingText);
        RECT text { client.left + margin, bar.top, client.right, m_headingHeight - scroll };
        SIZE whole {};
        GetTextExtentPoint32W(dc, m_heading.c_str(), static_cast<int>(m_heading.size()), &whole);
        if (whole.cx <= text.right - text.left) {
            DrawTextW(dc, m_heading.c_str(), -1, &text, DT_VCENTER | DT_SINGLELINE);
        } else {
            // Too long for one line: it wraps at words, centred in the bar, so none of it is lost.
            text.right -= margin;
            RECT measured = text;
            DrawTextW(dc, m_heading.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            const int height = measured.bottom - measured.top;
            text.top = std::max(text.top, text.top + (text.bottom - text.top - height) / 2);
            DrawTextW(dc, m_heading.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        }
    }
    return 0;
}
