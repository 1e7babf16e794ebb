// Yarvo.exe laid out and started as the phone runs it: a program folder in the device root
// holding the program and the libraries it links, and the program started as a process of its own
// on that root.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace programtest {

inline std::filesystem::path ProgramFolder(const std::string& root)
{
    return std::filesystem::path(root) / "Program Files" / "Yarvo";
}

// The program (hard-linked: its own path must lie inside the device root, as its folder search
// needs), then links to the named files of the build's program folder.
inline void LayProgramFolder(const std::string& root, std::initializer_list<const char*> files)
{
    namespace fs = std::filesystem;
    const fs::path folder = ProgramFolder(root);
    fs::create_directories(folder);
    std::error_code linked;
    fs::create_hard_link(YARVO_PROGRAM_FILE, folder / "Yarvo.exe", linked);
    if (linked)
        fs::copy_file(YARVO_PROGRAM_FILE, folder / "Yarvo.exe");
    for (const char* file : files)
        fs::create_symlink(fs::path(YARVO_PROGRAM_DIR) / file, folder / file);
}

// Starts a program with the arguments and this process's environment, less the variables that
// begin with one of `dropped` ("NAME=" for one variable), plus `environment`; its output goes to
// the host file `output` when one is given. Its pid, or -1.
inline pid_t Spawn(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                   const std::vector<std::string>& dropped, const std::string& output = {})
{
    arguments.insert(arguments.begin(), program);
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (std::none_of(dropped.begin(), dropped.end(), [&](const std::string& start) { return text.rfind(start, 0) == 0; }))
            environment.push_back(text);
    }
    std::vector<char*> argv, envp;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Starts the program of the root's folder with the arguments and this process's environment
// (less its device root and test variables) plus `environment`; its pid, or -1.
inline pid_t StartProgram(const std::string& root, std::vector<std::string> arguments,
                          std::vector<std::string> environment = {})
{
    environment.push_back("DEVICE_ROOT=" + root);
    return Spawn((ProgramFolder(root) / "Yarvo.exe").string(), std::move(arguments), std::move(environment),
                 { "DEVICE_ROOT=", "TEST_" });
}

}
