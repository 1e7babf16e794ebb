#include "toolkit/DialogMenuBar.h"

#include "toolkit/Form.h"

#include <common/MenuTranslation.h>

#include <aygshell.h>

#include <string_view>

bool IsSmartPhone()
{
    WCHAR platform[32] = {};
    SystemParametersInfoW(SPI_GETPLATFORMTYPE, 32, platform, 0);
    return std::u16string_view(platform) == u"SmartPhone";
}

HWND InitDialogMenuBar(HWND form, UINT resource)
{
    SHINITDLGINFO init {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = form;
    init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG | SHIDIF_SIPDOWN | (IsSmartPhone() ? 0 : SHIDIF_SIZEDLGFULLSCREEN);
    SHInitDialog(&init);

    SHMENUBARINFO bar {};
    bar.cbSize = sizeof(bar);
    bar.hwndParent = form;
    bar.nToolBarId = resource;
    bar.hInstRes = GetModuleHandleW(nullptr);
    SHCreateMenuBar(&bar);
    HWND menuBar = SHFindMenuBar(form);
    if (!menuBar)
        return nullptr;
    TranslateMenuBar(menuBar);
    EndAboveMenuBar(form, menuBar);
    SendMessageW(menuBar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    return menuBar;
}
