// System metrics and system parameters.
#include "display/Screen.h"
#include "user/SystemMetrics.h"

#include <windows.h>

#include <algorithm>

using platform::user::SystemMetrics;

int GetSystemMetrics(int index)
{
    return SystemMetrics::get(index);
}

BOOL SystemParametersInfoW(UINT action, UINT uparam, PVOID pvparam, UINT)
{
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvparam)
            return FALSE;
        *static_cast<RECT*>(pvparam) = SystemMetrics::work_area();
        return TRUE;
    case SPI_GETPLATFORMTYPE:
    case SPI_GETOEMINFO: {
        // uparam is the buffer size in bytes.
        std::u16string text = action == SPI_GETPLATFORMTYPE ? platform::display::Screen().platform_type : u"Yarvo Device";
        size_t units = uparam / sizeof(WCHAR);
        if (!pvparam || units <= text.size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* out = static_cast<WCHAR*>(pvparam);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
