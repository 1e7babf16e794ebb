// A module the kernel tests load: records what its entry point was told.
#include <windows.h>

namespace {

HINSTANCE g_instance = nullptr;
int g_attached = 0;

}

BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = static_cast<HINSTANCE>(module);
        ++g_attached;
    }
#ifdef TEST_MODULE_REFUSES
    return FALSE;
#else
    return TRUE;
#endif
}

extern "C" __attribute__((visibility("default"))) HINSTANCE TestModuleInstance()
{
    return g_instance;
}

extern "C" __attribute__((visibility("default"))) int TestModuleAttachCount()
{
    return g_attached;
}
