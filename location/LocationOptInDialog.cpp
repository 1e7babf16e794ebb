#include "LocationOptInDialog.h"

#include "LocationModule.h"
#include "LocationPlugin.h"
#include "ManualLocationWizard.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/DialogMenuBar.h>

#include <utility>

namespace {

// The plug-in's menu bar: "no" (string 596) sends 2, "i agree" (string 597) sends 1.
constexpr UINT kMenuBarResource = 102;
constexpr DWORD kDisclaimerStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN;

}

LocationOptInDialog::LocationOptInDialog()
    : Form(Phrase("opt-in").c_str(), static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
{
    m_disclaimer = std::make_unique<EditControl>(hwnd(), kDisclaimerStyle, nullptr, false);
    SetWindowTextW(m_disclaimer->hwnd(), Phrase("location opt-in").c_str());
    layout->Place(m_disclaimer->hwnd(), contentSpec);
    layout->Layout(true);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_disclaimer->hwnd()), 1);
}

LocationOptInDialog::~LocationOptInDialog()
{
    if (m_disclaimer)
        layout->Remove(m_disclaimer->hwnd());
    m_disclaimer.reset();
}

void LocationOptInDialog::OnInit()
{
    menuBar = InitModuleDialogMenuBar(hwnd(), LocationModule(), kMenuBarResource, false);
}

LRESULT LocationOptInDialog::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    // The disclaimer is only read: it takes the focus to scroll by keys, without a caret.
    if (m_disclaimer && control == m_disclaimer->hwnd() && code == EN_SETFOCUS) {
        HideCaret(control);
        return 0;
    }
    switch (id) {
    case kAgree: {
        LocationPlugin& plugin = LocationPlugin::Get();
        plugin.RecordOptIn();
        // The mode changes when the wizard finishes. Without a signed-in user the opt-in is not
        // recorded: the switch finds this dialog again, which closes below.
        const bool wizard = std::exchange(openWizard, false);
        if (!wizard)
            plugin.SetLocationMode(pendingMode, pendingStore);
        // Gone, the dialog hands the front back to the main window: the wizard comes after, over it.
        SendMessageW(window, WM_CLOSE, 0, 0);
        if (wizard)
            OpenManualLocationWizard();
        return 0;
    }
    case kDecline:
        openWizard = false;
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return Form::OnCommand(window, id, control, code);
    }
}

LRESULT LocationOptInDialog::OnPaint(HWND window)
{
    PaintThemeBackground(window);
    return 0;
}
