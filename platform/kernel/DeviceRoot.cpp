#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex g_root_lock;
// Never destroyed: detached device threads (the clock's, the notification agent's) may still ask for
// the root while the process runs its exit handlers.
std::string& g_root = *new std::string;
std::atomic<unsigned> g_root_generation { 1 };

void make_folders(const std::string& path)
{
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            mkdir(partial.c_str(), 0755);
        }
    }
}

// The shell's standard folders come with a device: programs open their dialogs in them, and put
// their shortcuts there, without making them first.
constexpr const char* kStandardFolders[] = { "My Documents", "My Documents/My Pictures", "Windows", "Windows/StartUp",
                                             "Windows/Start Menu", "Windows/Start Menu/Programs", "Windows/Favorites",
                                             "Windows/Recent", "Windows/Desktop", "Application Data" };

void make_device(const std::string& root)
{
    make_folders(root);
    for (const char* folder : kStandardFolders)
        mkdir((root + "/" + folder).c_str(), 0755);
}

std::string default_root()
{
    if (const char* env = std::getenv("DEVICE_ROOT"); env && *env)
        return env;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string path(exe, static_cast<size_t>(n));
        auto at = path.rfind("/Program Files/");
        if (at != std::string::npos && at > 0)
            return path.substr(0, at);
    }
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::string(home) + "/.local/share";
    else
        data = "/tmp";
    return data + "/yarvo/device";
}

// The root as every process of it spells it, however it was given: processes find one another
// by that text, so a relative path, or one with "." or "..", must not make a root of its own.
std::string normal_root(const std::string& given)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(given, error);
    std::string text = error ? given : path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The existing entry of `folder` whose name equals `name` ignoring case, else `name` itself.
std::string resolve_component(const std::string& folder, const std::string& name)
{
    struct stat st;
    std::string exact = folder + "/" + name;
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return name;
    std::u16string wanted = WideFromUtf8(name);
    std::string found = name;
    while (dirent* e = readdir(dir)) {
        if (EqualsIgnoringCase(WideFromUtf8(e->d_name), wanted)) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}

std::string DeviceRoot()
{
    std::lock_guard<std::mutex> hold(g_root_lock);
    if (g_root.empty()) {
        g_root = normal_root(default_root());
        make_device(g_root);
    }
    return g_root;
}

void SetDeviceRoot(const std::string& host_folder)
{
    std::lock_guard<std::mutex> hold(g_root_lock);
    g_root = normal_root(host_folder);
    make_device(g_root);
    ++g_root_generation;
}

unsigned DeviceRootGeneration()
{
    return g_root_generation.load();
}

std::string HostPathFromDevicePath(const std::string& device)
{
    std::string root;
    std::string rest = device;
    if (rest.rfind("\\\\?\\", 0) == 0) {
        rest = rest.substr(4);
        root = "";
    } else {
        root = DeviceRoot();
    }
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : rest) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    std::string path = root;
    for (auto& p : parts)
        path += "/" + resolve_component(path.empty() ? "/" : path, p);
    return path.empty() ? "/" : path;
}

std::string HostPathFromDevicePath(const WCHAR* device_path)
{
    return HostPathFromDevicePath(Utf8FromWide(device_path));
}

std::u16string DevicePathFromHostPath(const std::string& host)
{
    std::string root = DeviceRoot();
    std::string device;
    if (host == root) {
        device = "\\";
    } else if (host.rfind(root + "/", 0) == 0) {
        device = host.substr(root.size());
    } else {
        device = "\\\\?" + host;
    }
    for (char& c : device)
        if (c == '/')
            c = '\\';
    return WideFromUtf8(device);
}

std::string SystemFolder()
{
    std::string path = DeviceRoot() + "/.device";
    make_folders(path);
    return path;
}

std::string RuntimeFolder()
{
    std::string path = SystemFolder() + "/run";
    make_folders(path);
    return path;
}

std::string PlatformProgramPath(const std::string& file_name)
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<const void*>(&PlatformProgramPath), &info) || !info.dli_fname)
        return {};
    // The library may be reached through a link in a program folder; the programs lie beside the file.
    std::error_code error;
    std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string() : (library.parent_path() / file_name).string();
}

}
