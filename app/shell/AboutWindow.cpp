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
    AddPageOf<AboutPage>(*this);
    AddPageOf<ModulesPage>(*this);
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
