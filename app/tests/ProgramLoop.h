// The program's message loop as the tests run it: the foreground form takes its dialog keys
// first, then every queued message is dispatched, until the queue is empty.
#pragma once

#include <windows.h>

inline void PumpAsProgram()
{
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        HWND foreground = GetForegroundWindow();
        if (foreground && IsDialogMessageW(foreground, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
