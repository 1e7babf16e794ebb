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

// The image header, its link time 0 until the build stamps the linked file: the DOS header, the
// "PE" signature at offset 64, the file header (machine x86-64, everything else 0).
constexpr unsigned kSignatureAt = 64;
struct ImageHeader {
    unsigned char bytes[kSignatureAt + 4 + 20];
};
constexpr ImageHeader image_header()
{
    ImageHeader h {};
    h.bytes[0] = 'M';
    h.bytes[1] = 'Z';
    h.bytes[60] = kSignatureAt;
    h.bytes[kSignatureAt] = 'P';
    h.bytes[kSignatureAt + 1] = 'E';
    h.bytes[kSignatureAt + 4] = 0x64;
    h.bytes[kSignatureAt + 5] = 0x86;
    return h;
}
__attribute__((section(PLATFORM_IMAGE_HEADER_SECTION), used, aligned(8))) const ImageHeader g_image_header = image_header();

}
