// Yarvo.exe as a user meets it: a program folder of its own on the test's device root with the
// real messaging plug-in, the development server on loopback, and the running program driven
// from outside through device control by taps, typing and soft keys, and read back by its
// windows and pixels.
#pragma once

#include "ProgramOnDevice.h"
#include "ScreenSizes.h"

#include "../../connection/tests/ServerFixture.h"

#include <DeviceTest.h>
#include <api/Crypto.h>
#include <api/Library.h>
#include <api/Settings.h>
#include <common/TextConversion.h>
#include <platform/DeviceControl.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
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
        ScreenshotOnFailure();
        StopProgram();
        m_server.Stop();
    }

    // A failed test leaves the program's screen for a person to look at.
    void ScreenshotOnFailure()
    {
        if (m_device && ::testing::Test::HasFailure()) {
            const std::filesystem::path folder = std::filesystem::path(YARVO_GALLERY_DIR).parent_path() / "test-output";
            std::filesystem::create_directories(folder);
            m_device->Call("screenshot " + (folder / ("end-to-end-" + TestName() + ".png")).string());
        }
    }

    // The server on a copy of the demo data, with a control port.
    void StartServer()
    {
        std::filesystem::copy(std::string(YARVO_SOURCE_DIR) + "/tools/devserver/data", root + "/serverdata",
                              std::filesystem::copy_options::recursive);
        AmendServerData(root + "/serverdata/demo.json");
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

    // The server's copy of the demo data before the server reads it, for a test that needs
    // something the demo lacks.
    virtual void AmendServerData(const std::string& /*dataFile*/) { }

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
        m_pid = programtest::StartProgram(root, arguments, m_environment);
        ASSERT_GT(m_pid, 0);
        m_device = std::make_unique<platform::control::Client>(m_pid, 60000);
        ASSERT_TRUE(m_device->connected());
        ASSERT_TRUE(m_device->WaitIdle());
    }

    // Yarvo.exe started once more on the same device and screen, as its user starts it from the
    // phone's menu; its pid. The test neither connects to it nor stops it.
    pid_t StartAnotherProgram(const std::vector<std::string>& arguments = {})
    {
        return programtest::StartProgram(root, arguments, m_environment);
    }

    // Connects to a program that something else started (a script) and ends; StopProgram only
    // lets go of it.
    void Attach(int pid)
    {
        m_device = std::make_unique<platform::control::Client>(pid, 60000);
        ASSERT_TRUE(m_device->connected());
        ASSERT_TRUE(m_device->WaitIdle());
    }

    // The program's screen, for the programs started from now on.
    void UseScreen(const ScreenSize& size)
    {
        m_environment = { "DEVICE_SCREEN=" + size.Name() + "@" + std::to_string(size.dpi) + ":" + size.platform };
        m_screenName = size.Name();
    }
    // "<width>x<height>" of the program's screen, for the pictures' names.
    const std::string& ScreenName() const { return m_screenName; }

    // The demo account on the device, as a finished sign-up leaves it: the next start signs in
    // without the wizard.
    static void StoreDemoAccount()
    {
        QV_SetSettingString("connection.user", "demo");
        QV_SetSettingString("connection.pass", "demo");
        QV_API_Cleanup(); // written to the device's registry; the test's cached copy goes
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

    // An ended program is reaped here: its pid is forgotten, as another process may take it.
    bool Running()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) != 0)
            m_pid = 0;
        return m_pid > 0;
    }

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

    // The visible top-level window titled `title`.
    std::optional<WindowInfo> TopLevel(const std::u16string& title)
    {
        for (const WindowInfo& window : Windows())
            if (window.depth == 0 && window.visible && window.text == title)
                return window;
        return std::nullopt;
    }
    // The visible windows at `depth` below the visible top-level window titled `title` (1 its
    // own, 2 theirs), in the window tree's order.
    std::vector<WindowInfo> ChildrenOf(const std::u16string& title, int depth)
    {
        std::vector<WindowInfo> children;
        bool inside = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inside = window.visible && window.text == title;
            else if (inside && window.depth == depth && window.visible)
                children.push_back(window);
        }
        return children;
    }

    // The edit fields among them at depth 2: those of the window's form.
    std::vector<WindowInfo> EditsOf(const std::u16string& title)
    {
        std::vector<WindowInfo> fields;
        for (const WindowInfo& window : ChildrenOf(title, 2))
            if (window.class_name == u"EDIT")
                fields.push_back(window);
        return fields;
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
    // Two taps at a point with the device clock held, so they are one double tap however slowly
    // they arrive.
    void DoubleTap(int x, int y)
    {
        Device().Call("clock-hold");
        Device().Tap(x, y);
        Device().WaitIdle();
        Device().Tap(x, y);
        Device().WaitIdle();
        Device().Call("clock-run");
    }
    bool SoftKey(int key) { return m_device->Call("softkey " + std::to_string(key)).ok && m_device->WaitIdle(); }
    // Down the open menu, as a keypad user moves from its top, to the item with that text (its
    // translation of a phrase key), passing over separators; false when the menu has no such item.
    // The accounts' submenus stand above the menu's own items, so positions are read, not assumed.
    bool DownToMenuItem(const char* phrase)
    {
        const std::string items = Device().Call("menu-items").text;
        const std::string wanted = QV_GetPhrase(phrase);
        int downs = 0;
        for (size_t start = 0; start < items.size();) {
            const size_t end = std::min(items.find('\n', start), items.size());
            const std::string item = items.substr(start, end - start);
            downs += item.empty() ? 0 : 1;
            if (item == wanted) {
                for (int i = 0; i < downs; ++i)
                    if (!Device().Key(VK_DOWN))
                        return false;
                return true;
            }
            start = end + 1;
        }
        return false;
    }
    // The home page's list with the focus: the home tab (the main window's topmost child) tapped at
    // its left end, then Down.
    bool FocusHomePage()
    {
        std::optional<WindowInfo> tabs;
        for (const WindowInfo& child : ChildrenOf(u"Yarvo", 1))
            if (!tabs || child.rect.top < tabs->rect.top)
                tabs = child;
        return tabs && Device().Tap(tabs->rect.left + 8, (tabs->rect.top + tabs->rect.bottom) / 2)
            && Device().WaitIdle() && Device().Key(VK_DOWN) && Device().WaitIdle();
    }
    // The first friend request waiting on the home page (the first row under the requests'
    // header), opened from its row's menu; true once its dialog is up.
    bool OpenFirstFriendRequest()
    {
        const std::string view = QV_GetPhrase("view request");
        const bool menu = WaitFor([&] {
            if (!FocusHomePage() || !Device().Key(VK_HOME) || !Device().Key(VK_DOWN) || !Device().Key(VK_RETURN)
                || !Device().WaitIdle())
                return false;
            if (Device().Call("menu-items").text.rfind(view, 0) == 0)
                return true;
            Device().Call("menu-dismiss");
            return false;
        });
        const std::u16string title = Utf8ToWide(QV_GetPhrase("friend request"));
        return menu && Device().Call("menu-choose 0").ok && Device().WaitIdle()
            && WaitFor([&] { return TopLevel(title).has_value(); });
    }
    // The open message box as "caption\ntext", or empty when none is open.
    std::string Box()
    {
        platform::control::Reply reply = m_device->Call("box");
        return reply.ok ? reply.text : std::string();
    }
    bool AnswerBox(int answer) { return m_device->Call("box-answer " + std::to_string(answer)).ok && m_device->WaitIdle(); }

    bool Screenshot(const std::string& name)
    {
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        return m_device->Call("screenshot " + (std::filesystem::path(YARVO_GALLERY_DIR) / name).string()).ok;
    }

    // The sign-up wizard on the screen.

    std::optional<WindowInfo> WizardWindow() { return Find(u"", kWizardTitle); }
    bool WizardOpen() { return WizardWindow().has_value(); }

    // The visible controls of the wizard's page, top to bottom.
    std::vector<WindowInfo> Page() { return ChildrenOf(kWizardTitle, 2); }
    std::vector<WindowInfo> Fields() { return EditsOf(kWizardTitle); }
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

    // How many times the server took `body` from `from`.
    int TakenByServer(const std::string& from, const std::string& body)
    {
        char hex[33] {};
        QV_MD5_Formatted(reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size()), hex);
        const std::string answer = Control(R"({"cmd": "message_digests", "from": ")" + from + "\"}");
        const size_t at = answer.find(std::string(hex) + "=");
        return at == std::string::npos ? 0 : std::atoi(answer.c_str() + at + 33);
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

    // The main window's contact list as a keypad user reads it: Home, then Down from row to row.
    // A contact's row shows the selection band at the list's left edge, and a double tap on it
    // opens the contact's chat, whose title names it (the chat is closed again). A row
    // without the band is a section header, read as "|". Ends where Down no longer moves.
    // With `keepOpen`, the walk stops at the contact of that title and leaves its chat open.
    std::vector<std::u16string> ReadContactList(const std::u16string& keepOpen = {})
    {
        std::vector<std::u16string> rows;
        ShowContactsTab();
        std::optional<WindowInfo> list = FocusContactList();
        if (!list)
            return rows;
        Device().Key(VK_HOME);
        Device().WaitIdle();
        std::vector<COLORREF> seen;
        for (int step = 0; step < 100; ++step) {
            std::vector<COLORREF> columns = ListColumns(*list);
            if (step > 0 && columns == seen)
                break;
            seen = columns;
            std::optional<std::pair<int, int>> band = SelectionBand(*list, columns);
            if (!band) {
                rows.push_back(u"|");
            } else {
                std::optional<std::u16string> chat = OpenChatAt((list->rect.left + list->rect.right) / 2,
                                                                (band->first + band->second) / 2, keepOpen);
                rows.push_back(chat ? *chat : u"<no chat>");
                if (chat && !keepOpen.empty() && *chat == keepOpen)
                    return rows;
            }
            Device().Key(VK_DOWN);
            Device().WaitIdle();
            std::optional<WindowInfo> now = ContactListWindow();
            if (!now || !now->focus)
                break; // past the last row
        }
        FocusContactList();
        return rows;
    }

    // Down on the last row moves on to the status bar below the list, as a keypad user expects;
    // Up brings the focus back to the list.
    std::optional<WindowInfo> FocusContactList()
    {
        std::optional<WindowInfo> list = ContactListWindow();
        for (int i = 0; i < 3 && list && !list->focus; ++i) {
            Device().Key(VK_UP);
            Device().WaitIdle();
            list = ContactListWindow();
        }
        return list;
    }

    // The contacts tab, tapped near its left end (its right end opens the accounts' popup): the
    // program starts on its home page, the tab before it, whose width goes by the tabs' height.
    // The tap hands the keys to the list.
    bool ShowContactsTab()
    {
        std::optional<WindowInfo> tabs;
        bool inMain = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inMain = window.visible && window.text == u"Yarvo";
            else if (inMain && window.depth == 1 && window.visible && (!tabs || window.rect.top < tabs->rect.top))
                tabs = window;
        }
        if (!tabs)
            return false;
        const int height = tabs->rect.bottom - tabs->rect.top;
        return Device().Tap(tabs->rect.left + height * 3 / 2 + 12, (tabs->rect.top + tabs->rect.bottom) / 2)
            && Device().WaitIdle();
    }

    // Whether the contact list shows any row.
    bool ContactsShown()
    {
        ShowContactsTab();
        std::optional<WindowInfo> list = ContactListWindow();
        if (!list)
            return false;
        const int x = (list->rect.left + list->rect.right) / 2;
        const COLORREF background = Device().Pixel(x, list->rect.bottom - 1);
        for (int y = list->rect.top; y < list->rect.bottom; y += 2)
            if (Device().Pixel(x, y) != background)
                return true;
        return false;
    }

    static std::u16string Join(const std::vector<std::u16string>& rows)
    {
        std::u16string text;
        for (const std::u16string& row : rows)
            text += (text.empty() ? u"" : u", ") + row;
        return text;
    }

    std::filesystem::path ProgramFolder() const { return programtest::ProgramFolder(root); }

    // A second phone of the test: a device root, program and device control of its own.
    // SwitchPhone makes it the one the helpers drive and the test's device root, and the
    // current one the other; calling it again switches back.
    struct Phone {
        std::string root;
        pid_t pid { 0 };
        std::unique_ptr<platform::control::Client> device;
    };
    void SwitchPhone(Phone& other)
    {
        QV_API_Cleanup(); // settings cached from this root stay with it
        std::swap(root, other.root);
        std::swap(m_pid, other.pid);
        std::swap(m_device, other.device);
        PlatformTest_SetDeviceRoot(root.c_str());
    }

    int serverPort { 0 };
    int controlPort { 0 };

    // The main window's page: its largest visible child.
    std::optional<WindowInfo> ContactListWindow() { return LargestChild(u"Yarvo"); }

    // The largest visible child of the visible top-level window of that title.
    std::optional<WindowInfo> LargestChild(const std::u16string& title)
    {
        std::optional<WindowInfo> best;
        bool inWindow = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inWindow = window.visible && window.text == title;
            else if (inWindow && window.depth == 1 && window.visible
                     && (!best || Area(window.rect) > Area(best->rect)))
                best = window;
        }
        return best;
    }

    // The environment of the programs started on the test's screen.
    const std::vector<std::string>& ScreenEnvironment() const { return m_environment; }

    // The list's pixels down its left edge and down its middle, one list after the other.
    std::vector<COLORREF> ListColumns(const WindowInfo& list)
    {
        std::vector<COLORREF> pixels;
        for (int x : { static_cast<int>(list.rect.left) + 2, static_cast<int>(list.rect.left + list.rect.right) / 2 })
            for (int y = list.rect.top; y < list.rect.bottom; ++y)
                pixels.push_back(Device().Pixel(x, y));
        return pixels;
    }

    // The selected contact row: the longest run of rows (separators are one pixel high) where the
    // list's left edge and its middle show one colour other than the list's background, as the
    // selection fills a contact's row across (a header's own colour stops short of the edge); top
    // and bottom screen rows.
    static std::optional<std::pair<int, int>> SelectionBand(const WindowInfo& list, const std::vector<COLORREF>& columns)
    {
        const size_t height = static_cast<size_t>(list.rect.bottom - list.rect.top);
        const COLORREF background = columns.at(2 * height - 1);
        auto selected = [&](size_t y) { return columns[y] == columns[height + y] && columns[y] != background; };
        std::optional<std::pair<int, int>> band;
        for (size_t y = 0; y < height;) {
            size_t end = y;
            while (end < height && selected(end) && columns[end] == columns[y])
                ++end;
            if (end - y >= 8 && (!band || static_cast<int>(end - y) > band->second - band->first))
                band = std::make_pair(static_cast<int>(list.rect.top + y), static_cast<int>(list.rect.top + end));
            y = end > y ? end : y + 1;
        }
        return band;
    }

private:
    static long Area(const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

    // Double-taps a point of the list; the title of the chat it opened (closed again unless its
    // title is `keepOpen`).
    std::optional<std::u16string> OpenChatAt(int x, int y, const std::u16string& keepOpen = {})
    {
        DoubleTap(x, y);
        std::optional<WindowInfo> chat;
        WaitFor([&] {
            for (const WindowInfo& window : Windows())
                if (window.depth == 0 && window.visible && !window.text.empty() && window.text != u"Yarvo")
                    chat = window;
            return chat.has_value();
        });
        if (!chat)
            return std::nullopt;
        if (!keepOpen.empty() && chat->text == keepOpen)
            return chat->text;
        SoftKey(1); // "close"
        WaitFor([&] { return !Find(chat->class_name, chat->text); });
        return chat->text;
    }

    // The test's name as a file name: a parameterised test's "/" becomes "-".
    static std::string TestName()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }

    servertest::ChildProcess m_server;
    std::vector<std::string> m_environment;
    std::string m_screenName { "240x320" };
    pid_t m_pid { 0 };
    std::unique_ptr<platform::control::Client> m_device;
};

// The program on each of the two screens, for the tests whose pictures show both.
class ProgramOnScreen : public ProgramEndToEnd, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override { UseScreen(GetParam()); }
};

// The program on each screen, signed in as the demo account.
class SignedInProgram : public ProgramOnScreen {
protected:
    void SetUp() override
    {
        ProgramOnScreen::SetUp();
        StartServer();
        StoreDemoAccount();
        StartProgram();
        ASSERT_FALSE(WizardOpen());
        ASSERT_TRUE(WaitFor([&] { return Online("demo"); }));
        // Signed in is online only once the messages stored while away are in: until then the
        // program asks the server for nothing else (older lines, for one).
        ASSERT_TRUE(WaitFor([&] { return StoredMessagesDelivered("demo"); }));
        ASSERT_TRUE(Device().WaitIdle());
    }

    // Whether the server has ended its answer to `user`'s request for stored messages.
    bool StoredMessagesDelivered(const char* user)
    {
        return Control(std::string(R"({"cmd": "online", "user": ")") + user + "\"}").find("\"stored_delivered\": true")
            != std::string::npos;
    }
};
