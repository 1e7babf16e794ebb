// The C runtime's file functions with device paths. The device has no current folder, so a
// narrow path that begins with a backslash is a device path; these definitions stand in for
// the host library's and hand every other path to it unchanged.
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

template<class F>
F host_function(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool is_device_path(const char* path)
{
    return path && path[0] == '\\';
}

FILE* host_fopen(const char* path, const char* mode)
{
    static auto real = host_function<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

int host_remove(const char* path)
{
    static auto real = host_function<int (*)(const char*)>("remove");
    return real(path);
}

int host_rename(const char* from, const char* to)
{
    static auto real = host_function<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

std::string host_path(const char* path)
{
    return is_device_path(path) ? platform::HostPathFromDevicePath(std::string(path)) : std::string(path);
}

}

extern "C" __attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode)
{
    return host_fopen(host_path(path).c_str(), mode);
}

extern "C" __attribute__((visibility("default"))) int remove(const char* path)
{
    return host_remove(host_path(path).c_str());
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    return host_rename(host_path(from).c_str(), host_path(to).c_str());
}

FILE* _wfopen(const WCHAR* path, const WCHAR* mode)
{
    if (!path || !mode)
        return nullptr;
    return host_fopen(platform::HostPathFromDevicePath(path).c_str(), platform::Utf8FromWide(mode).c_str());
}

int _wremove(const WCHAR* path)
{
    return host_remove(platform::HostPathFromDevicePath(path).c_str());
}

int _wrename(const WCHAR* from, const WCHAR* to)
{
    return host_rename(platform::HostPathFromDevicePath(from).c_str(), platform::HostPathFromDevicePath(to).c_str());
}
