#include "kernel/Modules.h"
#include "devices/DeviceProfile.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <platform/ModuleRegistration.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

// The system's own library names; on this device they are all the platform library.
const char16_t* const kSystemLibraries[] = { u"coredll", u"aygshell", u"ole32", u"oleaut32", u"commctrl",
    u"commdlg", u"ws2", u"winsock", u"cellcore", u"ril", u"gpsapi", u"wzcsapi", u"htmlview", u"imgdecmp",
    u"imaging", u"toolhelp", u"note_prj", u"phone", u"sms", u"ossvcs", u"pm", u"secchk", u"riched20" };

struct ModuleState {
    std::mutex lock;
    std::map<uintptr_t, std::vector<void*>> loaded; // our dlopen handles by instance
    std::set<uintptr_t> refused;                    // modules whose entry point said no
};

ModuleState& state()
{
    static auto* s = new ModuleState;
    return *s;
}

struct LoadedObject {
    uintptr_t base { 0 };
    std::string path;
};

// Where an object's lowest loaded segment starts; 0 for an object with none.
uintptr_t object_base(const dl_phdr_info* info)
{
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min<uintptr_t>(lowest, info->dlpi_phdr[i].p_vaddr);
    return lowest == UINTPTR_MAX ? 0 : info->dlpi_addr + lowest;
}

std::vector<LoadedObject> loaded_objects()
{
    std::vector<LoadedObject> out;
    dl_iterate_phdr([](dl_phdr_info* info, size_t, void* data) -> int {
        auto& list = *static_cast<std::vector<LoadedObject>*>(data);
        const uintptr_t base = object_base(info);
        if (base == 0)
            return 0;
        LoadedObject o;
        o.base = base;
        o.path = info->dlpi_name ? info->dlpi_name : "";
        list.push_back(o);
        return 0;
    }, &out);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (!out.empty() && n > 0)
        out.front().path.assign(exe, static_cast<size_t>(n)); // the program comes first
    return out;
}

std::u16string base_name(const std::u16string& path)
{
    auto cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// As the loader does: a name without an extension means a ".dll"; a final dot means none.
std::u16string with_default_extension(const std::u16string& name)
{
    std::u16string base = base_name(name);
    if (!base.empty() && base.back() == u'.')
        return name.substr(0, name.size() - 1);
    if (base.find(u'.') == std::u16string::npos)
        return name + u".dll";
    return name;
}

std::u16string library_stem(const std::u16string& name)
{
    std::u16string stem = base_name(name);
    if (stem.size() > 4 && EqualsIgnoringCase(stem.substr(stem.size() - 4), u".dll"))
        stem.resize(stem.size() - 4);
    return stem;
}

bool is_system_library(const std::u16string& name)
{
    std::u16string stem = library_stem(name);
    for (const char16_t* s : kSystemLibraries)
        if (EqualsIgnoringCase(stem, s))
            return true;
    return false;
}

// A system library of a device this phone lacks is not there at all.
HMODULE system_library(const std::u16string& name)
{
    if (SystemLibraryPresent(library_stem(name)))
        return PlatformModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE instance_of(const void* address)
{
    Dl_info info {};
    if (!dladdr(address, &info))
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE find_loaded(const std::u16string& name)
{
    std::u16string wanted = base_name(name);
    for (const auto& o : loaded_objects())
        if (EqualsIgnoringCase(base_name(WideFromUtf8(o.path)), wanted))
            return reinterpret_cast<HMODULE>(o.base);
    return nullptr;
}

std::string program_folder()
{
    std::string exe = ModuleHostPath(ProgramModule());
    return exe.substr(0, exe.rfind('/'));
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

}

std::string ModuleHostPath(HMODULE module)
{
    auto base = reinterpret_cast<uintptr_t>(module);
    for (const auto& o : loaded_objects())
        if (o.base == base)
            return o.path;
    return {};
}

HMODULE ModuleFromHostPath(const std::string& host_path)
{
    auto canonical = [](const std::string& path) {
        char resolved[4096];
        return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    };
    std::string wanted = canonical(host_path);
    for (const auto& o : loaded_objects())
        if (!o.path.empty() && canonical(o.path) == wanted)
            return reinterpret_cast<HMODULE>(o.base);
    return nullptr;
}

HMODULE PlatformModule()
{
    return instance_of(reinterpret_cast<const void*>(&PlatformModuleAttach));
}

HMODULE ProgramModule()
{
    // The program comes first: the walk stops there, without the others' names.
    uintptr_t base = 0;
    dl_iterate_phdr([](dl_phdr_info* info, size_t, void* data) -> int {
        *static_cast<uintptr_t*>(data) = object_base(info);
        return *static_cast<uintptr_t*>(data) != 0 ? 1 : 0;
    }, &base);
    return reinterpret_cast<HMODULE>(base);
}

}

using namespace platform;

void PlatformModuleAttach(const void* anchor, PlatformModuleEntry entry)
{
    HMODULE module = instance_of(anchor);
    if (entry && module && !entry(module, DLL_PROCESS_ATTACH, nullptr)) {
        std::lock_guard<std::mutex> hold(state().lock);
        state().refused.insert(reinterpret_cast<uintptr_t>(module));
    }
}

void PlatformModuleDetach(const void* anchor, PlatformModuleEntry entry)
{
    HMODULE module = instance_of(anchor);
    if (entry && module)
        entry(module, DLL_PROCESS_DETACH, nullptr);
}

HMODULE LoadLibraryW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string wide = with_default_extension(name);
    if (is_system_library(wide))
        return system_library(wide);
    std::string host;
    if (wide.find_first_of(u"\\/") != std::u16string::npos) {
        host = HostPathFromDevicePath(wide.c_str());
    } else if (HMODULE already = find_loaded(wide)) {
        host = ModuleHostPath(already);
    } else {
        // The program's own folder, then the device's \Windows\ folder.
        std::string in_program = HostPathFromDevicePath((DevicePathFromHostPath(program_folder()) + u"\\" + wide).c_str());
        host = exists(in_program) ? in_program : HostPathFromDevicePath((u"\\Windows\\" + wide).c_str());
    }
    if (!exists(host)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    link_map* map = nullptr;
    HMODULE module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        module = instance_of(map->l_ld);
    std::lock_guard<std::mutex> hold(state().lock);
    if (!module || state().refused.count(reinterpret_cast<uintptr_t>(module))) {
        state().refused.erase(reinterpret_cast<uintptr_t>(module));
        dlclose(handle);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    state().loaded[reinterpret_cast<uintptr_t>(module)].push_back(handle);
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(state().lock);
        auto it = state().loaded.find(reinterpret_cast<uintptr_t>(module));
        if (it == state().loaded.end())
            return module ? TRUE : FALSE; // linked modules and the system's stay
        handle = it->second.back();
        it->second.pop_back();
        if (it->second.empty())
            state().loaded.erase(it);
    }
    dlclose(handle);
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (!name)
        return ProgramModule();
    std::u16string wide = with_default_extension(name);
    if (is_system_library(wide))
        return system_library(wide);
    HMODULE module = find_loaded(wide);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size)
{
    std::string host = ModuleHostPath(module ? module : ProgramModule());
    if (host.empty() || !out || size == 0) {
        SetLastError(host.empty() ? ERROR_MOD_NOT_FOUND : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string device = DevicePathFromHostPath(host);
    DWORD n = static_cast<DWORD>(std::min<size_t>(device.size(), size - 1));
    std::copy(device.begin(), device.begin() + n, out);
    out[n] = 0;
    if (n < device.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return n;
}

namespace {

// Only what the module itself defines, not what it reaches through its own imports.
void* own_symbol(HMODULE module, const char* name)
{
    std::string host = ModuleHostPath(module);
    void* handle = host.empty() ? nullptr : dlopen(module == ProgramModule() ? nullptr : host.c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (handle)
        dlclose(handle);
    return symbol && instance_of(symbol) == module ? symbol : nullptr;
}

// The name an ordinal stands for, from the module's table of export ordinals.
const char* ordinal_name(HMODULE module, WORD ordinal)
{
    auto* table = static_cast<const PlatformExportOrdinal*>(own_symbol(module, "PlatformExportOrdinals"));
    for (; table && table->ordinal != 0; ++table)
        if (table->ordinal == ordinal)
            return table->name;
    return nullptr;
}

}

FARPROC GetProcAddressA(HMODULE module, LPCSTR name)
{
    if (module && name && IS_INTRESOURCE(name) && module != PlatformModule())
        name = ordinal_name(module, static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
    if (!module || !name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (module == PlatformModule() && !SystemEntryPresent(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = own_symbol(module, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name)
{
    if (name && IS_INTRESOURCE(name))
        return GetProcAddressA(module, reinterpret_cast<LPCSTR>(name));
    return GetProcAddressA(module, name ? Utf8FromWide(name).c_str() : nullptr);
}

BOOL DisableThreadLibraryCalls(HMODULE)
{
    return TRUE; // thread notifications are never sent
}

LPWSTR GetCommandLineW(void)
{
    static std::u16string* line = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == 0) {
                args.push_back(raw.substr(start, i - start));
                start = i + 1;
            }
        }
        // As on the device, the command line holds the arguments, not the program's name.
        std::string joined;
        for (size_t i = 1; i < args.size(); ++i) {
            if (!joined.empty())
                joined += ' ';
            bool quote = args[i].find(' ') != std::string::npos;
            joined += quote ? "\"" + args[i] + "\"" : args[i];
        }
        return new std::u16string(WideFromUtf8(joined));
    }();
    return line->data();
}
