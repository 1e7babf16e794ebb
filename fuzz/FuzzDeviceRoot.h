// A device root of the run's own, so no run reads what an earlier one stored, removed at exit.
// It lies in memory where the host has a memory file system: settings and files the inputs
// write then cost no disk flush.
#pragma once

#include <platform_test.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <string.h>

// The root's host folder, made at the first call; empty when none could be made.
inline const std::string& FuzzDeviceRoot(const char* name)
{
    static const std::string root = [name] {
        std::error_code error;
        const std::filesystem::path memory("/dev/shm");
        std::string pattern = (std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path(error))
                              / (std::string("fuzz-") + name + "-XXXXXX");
        if (!mkdtemp(pattern.data()))
            return std::string();
        PlatformTest_SetDeviceRoot(pattern.c_str());
        // A plain copy for the exit handler: the string may be gone when it runs.
        static char* folder = strdup(pattern.c_str());
        std::atexit([] { std::filesystem::remove_all(folder); });
        return pattern;
    }();
    return root;
}
