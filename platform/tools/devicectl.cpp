// Drives a process of a device root from a script: one device-control command per run (see
// <platform/DeviceControl.h> for the commands), its answer on standard output.
//
//   devicectl [--root <host folder>] [--pid <n> | --program <file name>] [--wait <ms>] <command> [<arguments>...]
//   devicectl [--root <host folder>] list
//   devicectl [--root <host folder>] home PocketPC|SmartPhone   starts the home screen, prints its pid
//
// The root defaults to DEVICE_ROOT; the process to the only one there. Exit status: 0 when the
// command succeeded, 1 when it failed, 2 when the process could not be reached.
#include <platform/DeviceControl.h>
#include <platform_test.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: devicectl [--root <folder>] [--pid <n> | --program <name>] [--wait <ms>] <command> [<arguments>...]\n"
                         "       devicectl [--root <folder>] list\n"
                         "       devicectl [--root <folder>] home PocketPC|SmartPhone\n");
    return 2;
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
