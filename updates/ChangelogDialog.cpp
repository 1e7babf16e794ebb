#include "ChangelogDialog.h"

#include "UpdatesModule.h"

#include <api/Api.h>
#include <language/MenuTranslation.h>
#include <language/Phrase.h>
#include <toolkit/DialogMenuBar.h>

#include <aygshell.h>

namespace {

ChangelogDialog* s_dialog = nullptr;

// Child, visible, vertical scroll bar, tab stop, multi-line, scrolling on, read-only, keeping returns.
constexpr DWORD kEditStyle = 0x50211844;
// The space the program's own fields leave between their edge and their text.
constexpr WORD kTextMargin = 3;

}

ChangelogDialog& ChangelogDialog::Instance()
{
    if (!s_dialog) {
        s_dialog = new ChangelogDialog();
        PostMessageW(s_dialog->hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(s_dialog->m_edit), TRUE);
        s_dialog->Show();
    }
    return *s_dialog;
}

ChangelogDialog* ChangelogDialog::Existing()
{
    return s_dialog;
}

ChangelogDialog::ChangelogDialog()
    : Form(Phrase("new updates installed").c_str(), static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
{
    m_edit = CreateWindowExW(0, u"EDIT", u"", kEditStyle, 0, 0, 10, 10, hwnd(), nullptr, UpdatesModule(), nullptr);
    SendMessageW(m_edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(kTextMargin, kTextMargin));
    layout->Place(m_edit, LayoutSpec {});
}

ChangelogDialog::~ChangelogDialog()
{
    if (s_dialog == this)
        s_dialog = nullptr;
}

void ChangelogDialog::SetText(const WideString& text)
{
    SetWindowTextW(m_edit, text.c_str());
}

void ChangelogDialog::OnInit()
{
    menuBar = InitModuleDialogMenuBar(hwnd(), UpdatesModule(), kMenuBarResource, false);
    if (menuBar)
        layout->Layout(true);
}

LRESULT ChangelogDialog::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    // The text is only read: the platform gives a focused field its caret all the same, so the
    // dialog hides it as the field tells of the focus.
    if (control && control == m_edit && code == EN_SETFOCUS) {
        HideCaret(m_edit);
        return 0;
    }
    if (id == kCommandClose) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return Form::OnCommand(window, id, control, code);
}
