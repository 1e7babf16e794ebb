// Built into every module and the program: calls the module's DllMain, if it has one, when the
// module is loaded and unloaded, with the module's own instance handle.
#include <windows.h>
#include <platform/ModuleRegistration.h>

extern "C" {
extern void* __dso_handle __attribute__((visibility("hidden")));
}
#pragma weak DllMain

namespace {

PlatformModuleEntry entry()
{
    return DllMain ? &DllMain : nullptr;
}

struct ModuleLifetime {
    ModuleLifetime() { PlatformModuleAttach(&__dso_handle, entry()); }
    ~ModuleLifetime() { PlatformModuleDetach(&__dso_handle, entry()); }
};

// Runs after the module's other static objects are built, as DllMain runs after the C runtime.
__attribute__((init_priority(65535))) ModuleLifetime g_module_lifetime;

}
