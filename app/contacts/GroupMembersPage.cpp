#include "contacts/GroupMembersPage.h"

GroupMembersPage::GroupMembersPage(GroupPageHost& dialog)
    : SettingsPage(&dialog.Form())
    , m_dialog(dialog)
{
    TabbedForm& form = dialog.Form();
    m_map = std::make_unique<MapView>(form.hwnd(), false);
    ShowWindow(m_map->hwnd(), SW_HIDE);
    form.PageLayout().Place(m_map->hwnd(), form.PageArea());
    form.PageLayout().Layout(true);
    Fill();
}

void GroupMembersPage::Show()
{
    SettingsPage::Show();
    ShowWindow(m_map->hwnd(), SW_SHOW);
    m_dialog.Form().PageLayout().Layout(true);
}

void GroupMembersPage::Hide()
{
    ShowWindow(m_map->hwnd(), SW_HIDE);
}

void GroupMembersPage::Fill()
{
    m_map->ShowGroup(m_dialog.Group());
    m_map->Invalidate(false);
}
