#include "toolkit/DialogMenuBar.h"

#include "toolkit/Form.h"

#include <common/PlatformFamily.h>
#include <language/MenuTranslation.h>

#include <aygshell.h>

namespace {

HWND InitShellDialog(HWND form, DWORD sizing, HINSTANCE module, UINT resource, bool overrideBack)
{
    SHINITDLGINFO init {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = form;
    init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG | SHIDIF_SIPDOWN | sizing;
    SHInitDialog(&init);

    SHMENUBARINFO bar {};
    bar.cbSize = sizeof(bar);
    bar.hwndParent = form;
    bar.nToolBarId = resource;
    bar.hInstRes = module;
    SHCreateMenuBar(&bar);
    HWND menuBar = SHFindMenuBar(form);
    if (!menuBar)
        return nullptr;
    TranslateMenuBar(menuBar);
    EndAboveMenuBar(form, menuBar);
    if (overrideBack)
        SendMessageW(menuBar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                     MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    return menuBar;
}

}

HWND InitDialogMenuBar(HWND form, UINT resource)
{
    return InitShellDialog(form, IsSmartPhone() ? 0 : SHIDIF_SIZEDLGFULLSCREEN, GetModuleHandleW(nullptr), resource, true);
}

HWND InitModuleDialogMenuBar(HWND form, HINSTANCE module, UINT resource, bool overrideBack)
{
    return InitShellDialog(form, IsSmartPhone() ? SHIDIF_SIZEDLGFULLSCREEN : 0, module, resource, overrideBack);
}
