#include "AboutWindow.h"

#include "AboutPage.h"
#include "ModulesPage.h"
#include <common/Phrase.h>

#include <api/Events.h>
#include <api/Names.h>
#include <toolkit/DialogMenuBar.h>

#include <new>

AboutWindow::AboutWindow()
    : TabbedForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().aboutWindow)
{
    const SharedHandle<SettingsPage> pages[]
        = { SharedHandle<SettingsPage>::Make<AboutPage>(this), SharedHandle<SettingsPage>::Make<ModulesPage>(this) };
    for (const SharedHandle<SettingsPage>& page : pages)
        AddPage(page);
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
