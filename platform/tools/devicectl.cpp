// Drives a process of a device root from a script: one device-control command per run (see
// <platform/DeviceControl.h> for the commands), its answer on standard output.
//
//   devicectl [--root <host folder>] [--pid <n> | --program <file name>] [--wait <ms>] <command> [<arguments>...]
//   devicectl [--root <host folder>] list
//   devicectl [--root <host folder>] home PocketPC|SmartPhone   starts the home screen, prints its pid
//   devicectl [--root <host folder>] registry set <key> <name> <text>   writes a text value (REG_SZ)
//   devicectl [--root <host folder>] registry get <key> <name>          prints a text value
//
// The root defaults to DEVICE_ROOT; the process to the only one there. A registry key is written
// from its root, "HKEY_CURRENT_USER\Software\..." (or HKCU, HKEY_LOCAL_MACHINE, HKLM); the registry
// is the device's own, so a value written before a program starts is what it reads. Exit status:
// 0 when the command succeeded, 1 when it failed, 2 when the process could not be reached.
#include <platform/DeviceControl.h>
#include <platform_test.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: devicectl [--root <folder>] [--pid <n> | --program <name>] [--wait <ms>] <command> [<arguments>...]\n"
                         "       devicectl [--root <folder>] list\n"
                         "       devicectl [--root <folder>] home PocketPC|SmartPhone\n"
                         "       devicectl [--root <folder>] registry set <key> <name> <text>\n"
                         "       devicectl [--root <folder>] registry get <key> <name>\n");
    return 2;
}

std::u16string Wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::u16string wide(length > 0 ? length - 1 : 0, u'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
    return wide;
}

std::string Narrow(const std::u16string& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// "HKEY_CURRENT_USER\Software\Yarvo" into its root and the path below it; false for another root.
bool SplitRegistryKey(const std::string& key, HKEY& root, std::u16string& path)
{
    const size_t slash = key.find('\\');
    const std::string name = key.substr(0, slash);
    if (name == "HKEY_CURRENT_USER" || name == "HKCU")
        root = HKEY_CURRENT_USER;
    else if (name == "HKEY_LOCAL_MACHINE" || name == "HKLM")
        root = HKEY_LOCAL_MACHINE;
    else
        return false;
    path = slash == std::string::npos ? std::u16string() : Wide(key.substr(slash + 1));
    return true;
}

int Registry(int argc, char** argv)
{
    const bool set = argc == 4 && std::strcmp(argv[0], "set") == 0;
    const bool get = argc == 3 && std::strcmp(argv[0], "get") == 0;
    HKEY root = nullptr;
    std::u16string path;
    if ((!set && !get) || !SplitRegistryKey(argv[1], root, path))
        return usage();
    const std::u16string name = Wide(argv[2]);
    HKEY key = nullptr;
    if (set) {
        if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            std::fprintf(stderr, "devicectl: cannot create %s\n", argv[1]);
            return 1;
        }
        const std::u16string text = Wide(argv[3]);
        const LONG written = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
        return written == ERROR_SUCCESS ? 0 : 1;
    }
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        std::fprintf(stderr, "devicectl: no key %s\n", argv[1]);
        return 1;
    }
    DWORD type = 0;
    DWORD size = 0;
    LONG read = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    std::u16string text(size / sizeof(WCHAR), u'\0');
    if (read == ERROR_SUCCESS && type == REG_SZ && size > 0)
        read = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ) {
        std::fprintf(stderr, "devicectl: no text value %s in %s\n", argv[2], argv[1]);
        return 1;
    }
    // The stored terminator, when there is one, is not part of the text.
    text.resize(std::min<size_t>(text.size(), size / sizeof(WCHAR)));
    if (!text.empty() && text.back() == u'\0')
        text.pop_back();
    std::printf("%s\n", Narrow(text).c_str());
    return 0;
}

}

int main(int argc, char** argv)
{
    int pid = 0;
    std::string program;
    DWORD wait = 10000;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        std::string option = argv[i];
        if (option == "--root")
            PlatformTest_SetDeviceRoot(argv[i + 1]);
        else if (option == "--pid")
            pid = std::atoi(argv[i + 1]);
        else if (option == "--program")
            program = argv[i + 1];
        else if (option == "--wait")
            wait = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    std::string command;
    for (int j = i; j < argc; ++j)
        command += (j > i ? " " : "") + std::string(argv[j]);

    if (std::strcmp(argv[i], "home") == 0) {
        if (i + 2 != argc)
            return usage();
        int started = platform::control::StartHomeScreen(argv[i + 1]);
        if (started < 0)
            return 1;
        std::printf("%d\n", started);
        return 0;
    }
    if (std::strcmp(argv[i], "registry") == 0)
        return Registry(argc - i - 1, argv + i + 1);
    auto processes = platform::control::Processes();
    if (command == "list") {
        for (const auto& p : processes)
            std::printf("%d %s\n", p.pid, p.program.c_str());
        return 0;
    }
    if (!pid) {
        int matches = 0;
        for (const auto& p : processes)
            if (program.empty() || p.program == program) {
                pid = p.pid;
                ++matches;
            }
        if (matches != 1) {
            std::fprintf(stderr, "devicectl: %s\n", matches ? "several processes: give --pid or --program" : "no such process");
            return 2;
        }
    }
    platform::control::Client client(pid, wait);
    if (!client.connected()) {
        std::fprintf(stderr, "devicectl: process %d does not answer\n", pid);
        return 2;
    }
    auto reply = client.Call(command);
    std::fwrite(reply.text.data(), 1, reply.text.size(), reply.ok ? stdout : stderr);
    if (!reply.text.empty() && reply.text.back() != '\n')
        std::fputc('\n', reply.ok ? stdout : stderr);
    return reply.ok ? 0 : 1;
}
