#include "AboutWindow.h"

#include "AboutPage.h"
#include "ModulesPage.h"
#include <language/Phrase.h>

#include <api/Events.h>
#include <api/Names.h>
#include <toolkit/DialogMenuBar.h>

#include <new>

AboutWindow::AboutWindow()
    : TabbedForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().aboutWindow)
{
    for (SettingsPage* page : std::initializer_list<SettingsPage*> { new AboutPage(this), new ModulesPage(this) }) {
        SharedHandle<SettingsPage> handle;
        SharedHandle<SettingsPage>::Create(handle, page);
        AddPage(handle);
    }
    SetWindowTextW(hwnd(), Phrase("about").c_str());
}

void AboutWindow::OnInit()
{
    // One "ok" soft key: the about window has nothing to cancel.
    menuBar = ::InitDialogMenuBar(hwnd(), kOkMenuBarResource);
}

AboutWindow* GetAboutWindow()
{
    AboutWindow*& slot = Components().aboutWindow;
    if (!slot)
        slot = new (std::nothrow) AboutWindow();
    return slot;
}
