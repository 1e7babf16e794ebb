// The modal loop of the platform's own modal UI.
#include "user/WindowManager.h"

#include <windows.h>

namespace platform::user {

bool WindowManager::run_modal_loop(const std::function<bool()>& done, HWND dialog)
{
    MSG msg;
    while (!done()) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (dialog && IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}
