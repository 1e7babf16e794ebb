// The development server with the roster of the user "bench" (10,000 contacts, 200 groups) and a
// control port, started once for a whole benchmark run and stopped when the program ends; or of
// another data file. It makes the profile's bytes before it says it is ready, so a sign-in's time
// is the client's.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

class RosterServer {
public:
    static RosterServer& Instance()
    {
        static RosterServer server("roster.json", "bench");
        return server;
    }
    // The server of another data file of tools/devserver/data, with the profile of `user` made
    // ahead, for as long as the object lives.
    RosterServer(const char* dataFile, const char* user)
    {
        const std::string data = std::string(YARVO_SOURCE_DIR) + "/tools/devserver/data/" + dataFile;
        const std::string script = std::string(YARVO_SOURCE_DIR) + "/tools/devserver/devserver.py";
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* argv[] = { "python3", script.c_str(), "--data", data.c_str(), "--port", "0",
            "--prepare-profile", user, "--control-port", "0", nullptr };
        posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        char line[256];
        while (lines && std::fgets(line, sizeof line, lines) && std::strncmp(line, "ready", 5) != 0)
            if (std::sscanf(line, "listening on 127.0.0.1:%d", &m_port) != 1)
                std::sscanf(line, "control on 127.0.0.1:%d", &m_controlPort);
        m_out = lines;
    }
    RosterServer(const RosterServer&) = delete;
    RosterServer& operator=(const RosterServer&) = delete;
    int Port() const { return m_port; }
    int ControlPort() const { return m_controlPort; }

    ~RosterServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out)
            std::fclose(m_out);
    }

private:
    pid_t m_pid { 0 };
    int m_port { 0 };
    int m_controlPort { 0 };
    FILE* m_out { nullptr };
};

