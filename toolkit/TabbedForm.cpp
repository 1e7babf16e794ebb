#include "toolkit/TabbedForm.h"

#include "toolkit/FocusKeys.h"
#include "toolkit/ThemeManager.h"

#include <api/Phrases.h>
#include <language/Phrase.h>

TabbedForm::TabbedForm(LPCWSTR title, HWND owner)
    : Form(title, owner)
{
    layout->SetTopOffset(0);
    contentSpec = LayoutSpec {};
    m_tabStrip = std::make_unique<ScrollingTabStrip>(hwnd());
    ThemeManager* manager = GetThemeManager();
    int height = manager && manager->CurrentTheme() ? manager->CurrentTheme()->TabHeight() : 0;
    layout->AddTopRow(m_tabStrip->hwnd(), height);
    contentSpec.top += height;
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_tabStrip->hwnd()), 1);
    layout->Layout(true);
}

TabbedForm::~TabbedForm()
{
    confirmControl.reset();
    cancelControl.reset();
    m_tabStrip.reset();
    m_heading.clear();
    m_pages.clear();
}

void TabbedForm::AddPage(const SharedHandle<SettingsPage>& page)
{
    if (page.IsEmpty())
        return;
    m_pages.push_back(page);
    SharedHandle<Tab> tab;
    SharedHandle<Tab>::Create(tab, new LabelTab(Phrase(page->GetTitleKey())));
    m_tabStrip->Tabs().push_back(std::move(tab));
    m_tabStrip->Refresh();
    ShowSelectedPage();
}

void TabbedForm::RemovePages()
{
    m_pages.clear();
    m_tabStrip->Tabs().clear();
    m_tabStrip->Refresh();
    SetHeading({});
}

void TabbedForm::ShowSelectedPage()
{
    LRESULT selected = SendMessageW(m_tabStrip->hwnd(), TCM_GETCURSEL, 0, 0);
    if (selected >= 0 && selected < static_cast<LRESULT>(m_pages.size()))
        m_pages[static_cast<size_t>(selected)]->Show();
}

bool TabbedForm::CheckEntries()
{
    // A page may show a message box: the handles keep the pages alive meanwhile.
    std::vector<SharedHandle<SettingsPage>> pages = m_pages;
    for (SharedHandle<SettingsPage>& page : pages)
        if (!page->CheckEntries())
            return false;
    return true;
}

void TabbedForm::Confirm()
{
    if (!CheckEntries())
        return;
    bool agreed = true;
    for (SharedHandle<SettingsPage>& page : m_pages) {
        if (page->Validate() == 0)
            agreed = false;
    }
    if (!agreed)
        return;
    for (SharedHandle<SettingsPage>& page : m_pages)
        page->Apply();
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void TabbedForm::SetHeading(const WideString& heading)
{
    m_heading = heading;
    Redraw(false);
}

LRESULT TabbedForm::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    // A page may close the form from its command; the handles keep the pages alive meanwhile.
    std::vector<SharedHandle<SettingsPage>> pages = m_pages;
    for (SharedHandle<SettingsPage>& page : pages)
        page->OnCommand(window, id, control, code);
    bool fromCancel = control && cancelControl && control == cancelControl->hwnd();
    bool fromConfirm = control && confirmControl && control == confirmControl->hwnd();
    if (id != IDCANCEL && fromCancel)
        PostMessageW(window, WM_CLOSE, 0, 0);
    else if (id == IDOK || fromConfirm)
        Confirm();
    else if (id == IDCANCEL)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

LRESULT TabbedForm::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    // Ctrl+Tab handed up by a page's control switches pages, as it does on the strip.
    if (key == VK_TAB && down && IsKeyHeld(VK_CONTROL)) {
        if (IsKeyHeld(VK_SHIFT))
            m_tabStrip->SelectPrevious();
        else
            m_tabStrip->SelectNext();
        return 0;
    }
    return Form::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

LRESULT TabbedForm::OnNotify(HWND window, int controlId, NMHDR* header)
{
    if (header && header->hwndFrom == m_tabStrip->hwnd() && header->code == TCN_SELCHANGE) {
        for (SharedHandle<SettingsPage>& page : m_pages)
            page->Hide();
        ShowSelectedPage();
        layout->UpdateScrollRange();
    }
    return DefWindowProcW(window, WM_NOTIFY, static_cast<WPARAM>(controlId), reinterpret_cast<LPARAM>(header));
}

LRESULT TabbedForm::OnPaint(HWND window)
{
    PaintThemeBackground(window);
    return 0;
}

LRESULT TabbedForm::OnSize(HWND window, UINT type, int width, int height)
{
    Form::OnSize(window, type, width, height);
    for (SharedHandle<SettingsPage>& page : m_pages)
        page->Layout();
    return 0;
}
