#include "toolkit/ScrollPanelPage.h"

#include "toolkit/TabbedForm.h"

ScrollPanelPage::ScrollPanelPage(TabbedForm* host)
    : SettingsPage(host)
    , panel(std::make_unique<ScrollPanel>(host->hwnd(), host->Strip().hwnd()))
{
    host->PageLayout().Place(panel->hwnd(), host->PageArea());
    host->PageLayout().Layout(true);
}

ScrollPanelPage::~ScrollPanelPage()
{
    // The form lays out what is placed in it until it goes; the panel must not be among them.
    if (host)
        host->PageLayout().Remove(panel->hwnd());
}

void ScrollPanelPage::FinishPanel()
{
    panel->EnableSip();
    ShowWindow(panel->hwnd(), SW_HIDE);
}

void ScrollPanelPage::Show()
{
    panel->Show();
    SettingsPage::Show();
    shown = true;
}

void ScrollPanelPage::Hide()
{
    ShowWindow(panel->hwnd(), SW_HIDE);
    shown = false;
}
