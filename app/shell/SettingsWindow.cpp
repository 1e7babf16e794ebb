#include "SettingsWindow.h"

#include "AccountPage.h"
#include "AlertsPage.h"
#include "ConnectionPage.h"
#include "DisplayPage.h"
#include "GeneralPage.h"
#include <language/Phrase.h>
#include "RegionalPage.h"

#include <api/Contacts.h>
#include <api/Events.h>
#include <api/Names.h>

#include <new>

SettingsWindow::SettingsWindow()
    : TabbedForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().settingsWindow)
{
    AddPageOf<GeneralPage>(*this);
    AddPageOf<DisplayPage>(*this);
    AddPageOf<AlertsPage>(*this);
    // Read once: a privilege that changes while the window is open adds or removes nothing.
    if (QV_GetVariantLong(kVariantPrivileges) & kPrivilegePremium)
        AddPageOf<AccountPage>(*this);
    AddPageOf<RegionalPage>(*this);
    AddPageOf<ConnectionPage>(*this);
    SetWindowTextW(hwnd(), Phrase("settings").c_str());
}

void SettingsWindow::OnInit()
{
    InitDialogMenuBar();
}

void SettingsWindow::Confirm()
{
    if (!CheckEntries())
        return;
    bool needsRestart = false;
    for (const SharedHandle<SettingsPage>& page : Pages()) {
        if (page->Validate() == 0)
            needsRestart = true;
    }
    if (needsRestart)
        MessageBoxW(hwnd(), Phrase("changes require restart").c_str(), Phrase("settings").c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
    for (const SharedHandle<SettingsPage>& page : Pages())
        page->Apply();
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

SettingsWindow* GetSettingsWindow()
{
    SettingsWindow*& slot = Components().settingsWindow;
    if (!slot)
        slot = new (std::nothrow) SettingsWindow();
    return slot;
}
