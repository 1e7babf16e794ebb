// Yarvo.exe as a user meets it: a program folder of its own on the test's device root with the
// real messaging plug-in, the development server on loopback, and the running program driven
// from outside through device control by taps, typing and soft keys, and read back by its
// windows and pixels.
#pragma once

#include "ProgramOnDevice.h"

#include "../../connection/tests/ServerFixture.h"

#include <DeviceTest.h>
#include <platform/DeviceControl.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ProgramEndToEnd : public testdevice::DeviceTest {
protected:
    using WindowInfo = platform::control::WindowInfo;
    // The sign-up wizard's title in the program's English.
    static constexpr const char16_t* kWizardTitle = u"Welcome to Yarvo";

    ~ProgramEndToEnd() override
    {
        if (m_device && ::testing::Test::HasFailure()) {
            const std::filesystem::path folder = std::filesystem::path(YARVO_GALLERY_DIR).parent_path() / "test-output";
            std::filesystem::create_directories(folder);
            m_device->Call("screenshot " + (folder / ("end-to-end-" + TestName() + ".png")).string());
        }
        StopProgram();
        m_server.Stop();
    }

    // The server on a copy of the demo data, with a control port.
    void StartServer()
    {
        std::filesystem::copy(std::string(YARVO_SOURCE_DIR) + "/tools/devserver/data", root + "/serverdata",
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(m_server.Start({ "python3", std::string(YARVO_SOURCE_DIR) + "/tools/devserver/devserver.py",
                                     "--data", root + "/serverdata/demo.json", "--port", "0", "--control-port", "0" }));
        std::string line;
        while (m_server.ReadLine(line) && line != "ready") {
            int port = 0;
            if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1)
                serverPort = port;
            else if (std::sscanf(line.c_str(), "control on 127.0.0.1:%d", &port) == 1)
                controlPort = port;
        }
        ASSERT_EQ(line, "ready");
        ASSERT_NE(serverPort, 0);
    }

    // One request to the server's control port; its answer.
    std::string Control(const std::string& request)
    {
        std::string answer = hostsockets::ExchangeLine(controlPort, request);
        EXPECT_NE(answer.find("\"ok\": true"), std::string::npos) << request << " -> " << answer;
        return answer;
    }

    // Starts Yarvo.exe from its folder in the device root, signed in to the test's server, and
    // connects to it.
    void StartProgram(const std::vector<std::string>& extra = {})
    {
        if (!std::filesystem::exists(ProgramFolder() / "Yarvo.exe"))
            programtest::LayProgramFolder(root, { "libplatform.so", "api.dll", "connection.dll", "0409.lang" });
        std::vector<std::string> arguments { "-host", "127.0.0.1:" + std::to_string(serverPort) };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        m_pid = programtest::StartProgram(root, arguments);
        ASSERT_GT(m_pid, 0);
        m_device = std::make_unique<platform::control::Client>(m_pid, 60000);
        ASSERT_TRUE(m_device->connected());
        ASSERT_TRUE(m_device->WaitIdle());
    }

    // Waits for the program to end by itself; its exit code, or -1 when it did not end in time.
    int WaitForExit()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = 0;
        m_device.reset();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool Running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

    void StopProgram()
    {
        m_device.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

    platform::control::Client& Device() { return *m_device; }

    std::vector<WindowInfo> Windows() { return m_device->Windows(); }

    // The first visible window of the class whose text is `text` ("*": any text).
    std::optional<WindowInfo> Find(const std::u16string& className, const std::u16string& text = u"*")
    {
        for (const WindowInfo& window : Windows())
            if (window.visible && (className.empty() || window.class_name == className)
                && (text == u"*" || window.text == text))
                return window;
        return std::nullopt;
    }

    // Waits (up to a minute of host time) until the condition holds, letting the running program
    // (when there is one) settle between tries.
    bool WaitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (m_device)
                m_device->WaitIdle();
        }
        return true;
    }

    bool Tap(const WindowInfo& window)
    {
        return m_device->Tap((window.rect.left + window.rect.right) / 2, (window.rect.top + window.rect.bottom) / 2)
            && m_device->WaitIdle();
    }
    bool Type(const WindowInfo& field, const std::u16string& text)
    {
        return Tap(field) && m_device->Text(text) && m_device->WaitIdle();
    }
    bool SoftKey(int key) { return m_device->Call("softkey " + std::to_string(key)).ok && m_device->WaitIdle(); }
    // The open message box as "caption\ntext", or empty when none is open.
    std::string Box()
    {
        platform::control::Reply reply = m_device->Call("box");
        return reply.ok ? reply.text : std::string();
    }
    bool AnswerBox(int answer) { return m_device->Call("box-answer " + std::to_string(answer)).ok && m_device->WaitIdle(); }

    bool Screenshot(const std::string& name)
    {
        return m_device->Call("screenshot " + (std::filesystem::path(YARVO_GALLERY_DIR) / name).string()).ok;
    }

    // The sign-up wizard on the screen.

    std::optional<WindowInfo> WizardWindow() { return Find(u"", kWizardTitle); }
    bool WizardOpen() { return WizardWindow().has_value(); }

    // The visible controls of the wizard's page, top to bottom.
    std::vector<WindowInfo> Page()
    {
        std::vector<WindowInfo> controls;
        bool inWizard = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inWizard = window.visible && window.text == kWizardTitle;
            else if (inWizard && window.depth == 2 && window.visible)
                controls.push_back(window);
        }
        return controls;
    }
    std::vector<WindowInfo> Fields()
    {
        std::vector<WindowInfo> fields;
        for (const WindowInfo& window : Page())
            if (window.class_name == u"EDIT")
                fields.push_back(window);
        return fields;
    }
    std::optional<WindowInfo> Labelled(const std::u16string& text)
    {
        for (const WindowInfo& window : Page())
            if (window.text == text)
                return window;
        return std::nullopt;
    }
    // The status text over the page (a label of the wizard itself), or empty.
    std::u16string Status()
    {
        bool inWizard = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inWizard = window.visible && window.text == kWizardTitle;
            else if (inWizard && window.depth == 1 && window.visible && window.class_name == u"STATIC")
                return window.text;
        }
        return {};
    }
    bool Online(const char* user)
    {
        return Control(std::string(R"({"cmd": "online", "user": ")") + user + "\"}").find("\"online\": true")
            != std::string::npos;
    }
    // From the welcome page through the create-account page to the first answer of the server.
    void EnterNewAccount(const std::u16string& email, const std::u16string& password)
    {
        ASSERT_TRUE(WaitFor([&] { return WizardOpen(); }));
        ASSERT_TRUE(Type(Fields().at(0), email));
        ASSERT_TRUE(SoftKey(0));
        ASSERT_TRUE(WaitFor([&] { return Fields().size() == 3; }));
        ASSERT_TRUE(Type(Fields().at(1), password));
        ASSERT_TRUE(Type(Fields().at(2), password));
        ASSERT_TRUE(SoftKey(0));
    }
    // Waits until the busy wait is over: a page with fields or a status text.
    bool WaitForAnswer()
    {
        return WaitFor([&] { return !WizardOpen() || !Fields().empty() || !Status().empty(); });
    }

    std::filesystem::path ProgramFolder() const { return programtest::ProgramFolder(root); }

    int serverPort { 0 };
    int controlPort { 0 };

private:
    static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    servertest::ChildProcess m_server;
    pid_t m_pid { 0 };
    std::unique_ptr<platform::control::Client> m_device;
};
