// For test drivers that wait inside a modal loop by posting themselves again: the platform takes
// posted messages ahead of input, so a driver that finds input waiting (the key that opens the
// menu it waits for) posts itself again and hands that input on itself.
#pragma once

#include <platform_test.h>
#include <windows.h>

inline bool InputWaiting()
{
    return HIWORD(GetQueueStatus(QS_INPUT)) != 0;
}
