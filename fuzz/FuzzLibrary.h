// For targets that keep the library's state from one input to the next, as the program does.
#pragma once

#include <api/Api.h>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cstring>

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

// For targets whose session lives on between inputs: its caches grow with an input and shrink
// only at the next renewal, so libFuzzer would take nearly every input for a leak and scan the
// whole heap again after it. Leaks are still found: the session is torn down at exit, where the
// leak checker's own check runs. Called from LLVMFuzzerInitialize, before the flags are read; a
// -detect_leaks given on the command line wins.
inline void LeaveLeaksToTheExitCheck(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-detect_leaks=", 14) == 0)
            return;
    }
    static char flag[] = "-detect_leaks=0";
    // Kept for the run: libFuzzer reads the flags from it.
    static char** args = new char*[static_cast<size_t>(*argc) + 2];
    std::copy(*argv, *argv + *argc, args);
    args[*argc] = flag;
    args[*argc + 1] = nullptr;
    *argv = args;
    ++*argc;
}
