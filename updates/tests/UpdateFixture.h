// What the update tests share: a device whose program folder is "\Program Files\Yarvo\", the
// home window standing in for the program's, the device clock held, and the update service of
// the development server (or a test's own peer) on loopback.
#pragma once

#include "../../connection/tests/HostSockets.h"
#include "../../connection/tests/MessagePump.h"
#include "../../connection/tests/ServerFixture.h"
#include "../../connection/tests/StandInHome.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace updatetest {

inline constexpr const WCHAR* kProgramFolder = u"\\Program Files\\Yarvo\\";

// A package as the service builds it: payload length, digest, unpacked length, payload.
inline std::string Package(const std::string& unpacked, const std::string& payload, const std::string& digest)
{
    auto be32 = [](uint32_t n) {
        return std::string { char(n >> 24), char(n >> 16), char(n >> 8), char(n) };
    };
    return be32(static_cast<uint32_t>(payload.size())) + digest + be32(static_cast<uint32_t>(unpacked.size())) + payload;
}

inline std::string Md5Text(const std::string& bytes)
{
    char text[33] = {};
    QV_MD5_Formatted(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), text);
    return text;
}

// Bytes that do not compress, so a package is as long as its cabinet.
inline std::string NoiseBytes(size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}


class UpdateTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        std::filesystem::create_directories(root + "/Program Files/Yarvo");
        QV_SetSettingString("ExecutablePath", "\\Program Files\\Yarvo\\Yarvo.exe");
        QV_SetSettingString("Updates/ServerHost", "127.0.0.1");
        home = std::make_unique<StandInHome>();
    }

    void TearDown() override
    {
        platform::simulator::RunClock();
        for (servertest::ChildProcess& server : m_servers)
            server.Stop();
        home.reset();
        QV_API_Cleanup();
    }

    // Starts the development server on a data file holding only the update (the cabinet's
    // bytes); its update service's port. Extra arguments add faults.
    int StartUpdateService(const std::string& cabinet, const std::vector<std::string>& extra = {})
    {
        const std::string folder = root + "/serverdata";
        std::filesystem::create_directories(folder);
        testdevice::WriteHostFile(folder + "/cabinet.bin", cabinet);
        testdevice::WriteHostFile(folder + "/update.json", "{\"update\": {\"file\": \"cabinet.bin\"}}\n");
        std::vector<std::string> arguments { "python3", std::string(YARVO_SOURCE_DIR) + "/tools/devserver/devserver.py",
                                             "--data", folder + "/update.json", "--update-port", "0" };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        servertest::ChildProcess& server = m_servers.emplace_back();
        EXPECT_TRUE(server.Start(arguments));
        int port = 0;
        std::string line;
        while (server.ReadLine(line) && line != "ready")
            std::sscanf(line.c_str(), "updates on 127.0.0.1:%d", &port);
        EXPECT_EQ(line, "ready");
        return port;
    }

    // Pumps the test thread's messages until the condition holds; while the device clock is held,
    // device time moves on in small steps whenever nothing was left to handle (sockets pause
    // between reads in device time).
    bool PumpUntil(const std::function<bool()>& condition)
    {
        std::function<void()> passTime;
        if (m_clockHeld)
            passTime = [] { platform::simulator::AdvanceClock(10); };
        return pump::Until(condition, std::chrono::seconds(30), passTime);
    }

    void HoldClock()
    {
        platform::simulator::HoldClock();
        m_clockHeld = true;
    }
    // Back to the host's pace: modal loops' timers run again.
    void RunClock()
    {
        platform::simulator::RunClock();
        m_clockHeld = false;
    }

    static std::string ProgramFile(const char* name)
    {
        return testdevice::ReadDeviceFile((std::u16string(kProgramFolder) + std::u16string(name, name + strlen(name))).c_str());
    }
    static bool ProgramFileExists(const char* name) { return ProgramFile(name) != "<missing>"; }
    static void WriteProgramFile(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(testdevice::WriteDeviceFile((std::u16string(kProgramFolder) + std::u16string(name, name + strlen(name))).c_str(), bytes));
    }

    std::unique_ptr<StandInHome> home;

private:
    std::list<servertest::ChildProcess> m_servers;
    bool m_clockHeld { false };
};

// One HTTP request as the peer receives it: its headers and announced body, or what came before
// the stream ended.
inline std::string ReadRequest(hostsockets::Peer& peer)
{
    std::string request;
    for (;;) {
        const size_t end = request.find("\n\n");
        if (end != std::string::npos) {
            size_t length = 0;
            const size_t at = request.find("content-length: ");
            if (at != std::string::npos && at < end)
                length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
            if (request.size() >= end + 2 + length)
                return request;
        }
        std::string bytes = peer.Read();
        if (bytes.empty())
            return request;
        request += bytes;
    }
}

// A loopback peer that takes one HTTP request (its headers and announced body) and answers it
// with the bytes given, then closes.
class CannedService {
public:
    explicit CannedService(std::string reply)
        : m_reply(std::move(reply))
        , m_thread([this] { Serve(); })
    {
    }
    ~CannedService() { m_thread.join(); }

    int Port() const { return m_peer.port; }
    // The request as received; complete once the session saw the close.
    const std::string& RequestText() const { return m_request; }

private:
    void Serve()
    {
        m_peer.Accept();
        m_request = ReadRequest(m_peer);
        m_peer.Write(m_reply);
        m_peer.Shut();
    }

    hostsockets::Peer m_peer;
    std::string m_reply;
    std::string m_request;
    std::thread m_thread;
};

// A loopback peer that takes one HTTP request and answers with the first bytes of a reply (none:
// the check waits), then says no more and keeps the connection open until it is let go.
class StalledService {
public:
    explicit StalledService(std::string start)
        : m_start(std::move(start))
        , m_thread([this] { Serve(); })
    {
    }
    ~StalledService()
    {
        LetGo();
        // A connection that never came is made here, so the accept ends.
        if (!m_accepted)
            hostsockets::Accepts(m_peer.port);
        m_thread.join();
    }

    int Port() const { return m_peer.port; }
    // The request is in and the first bytes are out.
    bool Answered() const { return m_answered; }
    // Closes the connection.
    void LetGo()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_letGo = true;
        m_wake.notify_all();
    }

private:
    void Serve()
    {
        m_peer.Accept();
        m_accepted = true;
        ReadRequest(m_peer);
        if (!m_start.empty())
            m_peer.Write(m_start);
        m_answered = true;
        std::unique_lock<std::mutex> hold(m_mutex);
        m_wake.wait(hold, [&] { return m_letGo; });
        m_peer.Shut();
    }

    hostsockets::Peer m_peer;
    std::string m_start;
    std::atomic<bool> m_accepted { false };
    std::atomic<bool> m_answered { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_letGo { false };
    std::thread m_thread;
};

}
