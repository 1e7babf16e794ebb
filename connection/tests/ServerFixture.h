// Runs the real connection.dll, loaded as the program loads its plug-ins, against the local
// development server (and, where asked, through tinyproxy) over loopback, pumping the test
// thread's messages until "connection.state" reaches what a test waits for.
#pragma once

#include "../../common/tests/TestDevice.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>

#include "HostSockets.h"
#include "MessagePump.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace servertest {

// A child process whose standard output the test reads line by line.
class ChildProcess {
public:
    ~ChildProcess() { Stop(); }

    bool Start(const std::vector<std::string>& arguments)
    {
        int out[2];
        // Close-on-exec: a child another thread starts meanwhile must not keep the pipe open,
        // or the end of this child's output would never be seen.
        if (pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            m_pid = 0;
            return false;
        }
        m_out = out[0];
        m_pending.clear();
        return true;
    }

    // The next line of output without its line end; false at the end of the output, or when
    // none comes within a minute (a child that hangs fails the test rather than hanging it).
    bool ReadLine(std::string& line)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        size_t at;
        while (m_out >= 0 && (at = m_pending.find('\n')) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd waiting { m_out, POLLIN, 0 };
            if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[1024];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_pending.append(buffer, static_cast<size_t>(n));
        }
        at = m_pending.find('\n');
        if (at == std::string::npos) {
            if (m_pending.empty())
                return false;
            at = m_pending.size();
        }
        line = m_pending.substr(0, at);
        m_pending.erase(0, std::min(at + 1, m_pending.size()));
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

    // Asks the child to end, and kills it when it has not within ten seconds.
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            pid_t ended = 0;
            for (int wait = 0; wait < 1000 && (ended = waitpid(m_pid, &status, WNOHANG)) == 0; ++wait)
                usleep(10000);
            if (ended == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = 0;
        }
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
    }

private:
    pid_t m_pid { 0 };
    int m_out { -1 };
    std::string m_pending;
};

class SessionTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        s_self = this;
        m_stateWatch = QV_VariantSubscribe(&SessionTest::OnState, kVariantConnectionState, this);
        m_boxTimer = SetTimer(nullptr, 0, 50, &SessionTest::AnswerBoxes);
    }

    void TearDown() override
    {
        QV_PluginStopAll();
        if (m_module) {
            if (auto unload = reinterpret_cast<PluginUnloadProc>(GetProcAddressW(m_module, u"PluginUnload")))
                unload();
        }
        KillTimer(nullptr, m_boxTimer);
        QV_VariantUnsubscribe(m_stateWatch);
        m_proxy.Stop();
        m_server.Stop();
        QV_API_Cleanup();
        s_self = nullptr;
    }

    // Starts the server on a copy of the demo data; extra arguments add faults or ports.
    void StartServer(const std::vector<std::string>& extra = {})
    {
        // A copy of the whole data folder: the data names its avatar files beside it.
        std::filesystem::copy(std::string(YARVO_SOURCE_DIR) + "/tools/devserver/data", root + "/serverdata",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::string data = root + "/serverdata/demo.json";
        std::vector<std::string> arguments { "python3", std::string(YARVO_SOURCE_DIR) + "/tools/devserver/devserver.py",
                                             "--data", data, "--port", "0", "--control-port", "0" };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_server.Start(arguments));
        std::string line;
        while (m_server.ReadLine(line) && line != "ready") {
            int port = 0;
            if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1)
                ports.push_back(port);
            else if (std::sscanf(line.c_str(), "refusing on 127.0.0.1:%d", &port) == 1)
                deadPorts.push_back(port);
            else if (std::sscanf(line.c_str(), "control on 127.0.0.1:%d", &port) == 1)
                controlPort = port;
        }
        ASSERT_EQ(line, "ready");
        m_serverStarted = true;
        ASSERT_FALSE(ports.empty());
    }

    // Starts tinyproxy on a free loopback port, tunnelling to the server's port only.
    void StartProxy(const std::string& basicAuth = {})
    {
        proxyPort = hostsockets::FreePort();
        std::string config = root + "/tinyproxy.conf";
        std::ofstream(config) << "Port " << proxyPort << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 10\n"
                              << "Allow 127.0.0.1\nConnectPort " << ports[0] << "\nLogLevel Critical\n"
                              << (basicAuth.empty() ? std::string() : "BasicAuth " + basicAuth + "\n");
        ASSERT_TRUE(m_proxy.Start({ "tinyproxy", "-d", "-c", config }));
        // Ready once it accepts connections.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (hostsockets::Accepts(proxyPort))
                return;
            usleep(25000);
        }
        FAIL() << "tinyproxy did not start";
    }

    // One request to the server's control port (a JSON object); its answer, a JSON object.
    std::string Control(const std::string& request)
    {
        std::string answer = hostsockets::ExchangeLine(controlPort, request);
        EXPECT_NE(answer.find("\"ok\": true"), std::string::npos) << request << " -> " << answer;
        return answer;
    }

    void WriteCredentials(const char* user, const char* password)
    {
        QV_SetSettingString("connection.user", user);
        QV_SetSettingString("connection.pass", password);
    }

    // The proxy the test started, of type 1 (no authorisation) or 2 (basic authorisation).
    void UseProxy(int32_t type, const char* user = nullptr, const char* password = nullptr)
    {
        QV_SetSettingLong("Connection/Proxy/Type", type);
        QV_SetSettingString("Connection/Proxy/Host", "127.0.0.1");
        QV_SetSettingLong("Connection/Proxy/Port", proxyPort);
        if (user)
            QV_SetSettingString("Connection/Proxy/Username", user);
        if (password)
            QV_SetSettingString("Connection/Proxy/Password", password);
    }

    void UseServers(const std::vector<int>& list)
    {
        std::string text;
        for (int port : list)
            text += (text.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(port);
        QV_SetSettingString("Connection/Servers/List", text.c_str());
    }

    // Starts the server, then the plug-in with the demo account's credentials, and waits until
    // it is online.
    void SignInAsDemo(const std::vector<std::string>& faults = {})
    {
        StartServer(faults);
        UseServers(ports);
        WriteCredentials("demo", "demo");
        LoadAndStart();
        ASSERT_TRUE(WaitForState(100));
    }

    // Loads connection.dll from the program folder of the device and starts it.
    void LoadAndStart()
    {
        ASSERT_TRUE(m_serverStarted || !m_needsServer);
        std::string folder = root + "/Program Files/Yarvo";
        std::filesystem::create_directories(folder);
        // A new file renamed into place: an earlier test of this process may still have the
        // library mapped, and rewriting that file in place would change code under it.
        std::filesystem::copy_file(std::string(YARVO_PROGRAM_DIR) + "/connection.dll", folder + "/connection.dll.new",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(folder + "/connection.dll.new", folder + "/connection.dll");
        m_module = LoadLibraryW(u"\\Program Files\\Yarvo\\connection.dll");
        ASSERT_NE(m_module, nullptr);
        auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(m_module, u"PluginLoad"));
        ASSERT_NE(load, nullptr);
        Plugin* plugin = nullptr;
        ASSERT_EQ(load(kPluginInterfaceVersion, &plugin, nullptr), 1);
        ASSERT_NE(plugin, nullptr);
        plugin->module = m_module;
        QV_PluginAdd(plugin);
        QV_PluginStartAll();
        EXPECT_EQ(plugin->started, 1);
    }

    // Pumps messages until the condition holds or the wait ends; true when it held. While the
    // phone's clock is held (passTimeWhenIdle), device time moves on in small steps whenever
    // nothing was left to handle: the socket's reader pauses between reads in device time. The
    // condition is looked at after each round of handling and before each step, so a delay armed
    // by what was handled reads back whole.
    bool PumpUntil(const std::function<bool()>& condition, int seconds = 30)
    {
        std::function<void()> passTime;
        if (passTimeWhenIdle)
            passTime = [] { platform::simulator::AdvanceClock(10); };
        return pump::Until(condition, std::chrono::seconds(seconds), passTime);
    }

    bool WaitForState(int32_t state, int seconds = 30)
    {
        return PumpUntil([&] { return QV_GetVariantLong(kVariantConnectionState) == state; }, seconds);
    }

    // Pumps for a while of host time; device time moves on only as the test moves it.
    void PumpFor(int milliseconds) { pump::For(std::chrono::milliseconds(milliseconds)); }

    bool passTimeWhenIdle { false };

    ServiceData PrimaryRecord()
    {
        ServiceHandle service = QV_GetPrimaryService();
        ServiceData record {};
        record.size = sizeof record;
        QV_GetServiceData(service, &record);
        // Texts stay valid while the library holds the service; tests read them at once.
        QV_ReleaseService(service);
        return record;
    }

    std::vector<int> ports;
    std::vector<int> deadPorts;
    int proxyPort { 0 };
    int controlPort { 0 };
    std::vector<int32_t> states;
    std::vector<std::u16string> boxes;
    bool m_needsServer { true };
    // Message boxes are answered with "ok" and recorded; a test that answers them itself clears it.
    bool answerBoxes { true };

private:
    static intptr_t OnState(void* context, void*)
    {
        auto* self = static_cast<SessionTest*>(context);
        int32_t state = QV_GetVariantLong(kVariantConnectionState);
        if (self->states.empty() || self->states.back() != state)
            self->states.push_back(state);
        return 0;
    }

    // Message boxes run their own modal loop; the thread's timer still reaches this.
    static void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_self && s_self->answerBoxes && platform_test::MessageBoxWindow()) {
            s_self->boxes.push_back(platform_test::MessageBoxText());
            platform_test::AnswerMessageBox(IDOK);
        }
    }

    static inline SessionTest* s_self = nullptr;
    ChildProcess m_server;
    ChildProcess m_proxy;
    bool m_serverStarted { false };
    HMODULE m_module { nullptr };
    Subscription* m_stateWatch { nullptr };
    UINT_PTR m_boxTimer { 0 };
};

}
