// For targets that keep the library's state from one input to the next, as the program does.
#pragma once

#include <api/Api.h>
#include <sanitizer/lsan_interface.h>

// Makes the library's state when there is none. The library holds its two profile maps only as
// the text of a variant, where the leak checker cannot see them; living on between inputs they
// are not leaks, so the checker is told to take them as held.
inline void KeepProfileMapsInSight()
{
    for (const char* name : { kVariantUserAcl, kVariantUserData }) {
        if (void* map = QV_GetVariantPtr(name))
            __lsan_ignore_object(map);
    }
}
