// Yarvo on a keypad phone, signed in as the demo account and used by keys and the two soft keys
// alone, as its user has nothing else: no input panel covers the screen, Back erases in a text
// field and otherwise goes back a step, menus start on their first item, typing narrows the
// contacts as soon as a tab is chosen, and location by hand goes on from the consent to the
// place's name. The pictures of the contact list and a chat are the README's.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <set>
#include <sstream>

namespace {

class KeypadProgram : public SignedInProgram {
protected:
    void SetUp() override
    {
        // With the plug-ins of location and of the home screen.
        programtest::LayProgramFolder(root, { "libplatform.so", "api.dll", "connection.dll", "location.dll", "glimmet.dll",
                                              "0409.lang" });
        SignedInProgram::SetUp();
        ASSERT_TRUE(WaitFor([&] { return TopLevel(u"Yarvo").has_value(); }));
    }

    bool Key(UINT key) { return Device().Key(key) && Device().WaitIdle(); }
    bool Keys(std::initializer_list<UINT> keys)
    {
        for (UINT key : keys)
            if (!Key(key))
                return false;
        return true;
    }
    bool Typed(const std::u16string& text) { return Device().Text(text) && Device().WaitIdle(); }

    // The titles of the visible top-level windows with a title.
    std::set<std::u16string> Screens()
    {
        std::set<std::u16string> titles;
        for (const WindowInfo& window : Windows())
            if (window.depth == 0 && window.visible && !window.text.empty())
                titles.insert(window.text);
        return titles;
    }
    // The screen that came over `before`, once there is one.
    std::u16string NewScreen(const std::set<std::u16string>& before)
    {
        std::u16string found;
        WaitFor([&] {
            for (const std::u16string& title : Screens())
                if (!before.count(title))
                    found = title;
            return !found.empty();
        });
        return found;
    }

    // The focused window's text, when it is a text field of the screen titled `title`.
    std::optional<std::u16string> FocusedField(const std::u16string& title)
    {
        bool inScreen = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inScreen = window.visible && window.text == title;
            else if (inScreen && window.focus && window.class_name.find(u"EDIT") != std::u16string::npos)
                return window.text;
        }
        return std::nullopt;
    }

    // The open menu's item texts.
    std::vector<std::string> MenuItems()
    {
        std::vector<std::string> items;
        std::istringstream lines(Device().Call("menu-items").text);
        for (std::string line; std::getline(lines, line);)
            items.push_back(line);
        return items;
    }
    // Chooses the item of the open menu by its text as a keypad user does: down from the first
    // item, then the action key.
    bool ChooseByKeys(const std::string& text)
    {
        const std::vector<std::string> items = MenuItems();
        const auto at = std::find(items.begin(), items.end(), text);
        if (at == items.end())
            return false;
        for (auto item = items.begin(); item != at; ++item)
            if (!item->empty() && !Key(VK_DOWN))
                return false;
        return Key(VK_RETURN);
    }
    // Opens the menu of the row the keys lead to and chooses its item `item`; tried again until
    // the row is there (a page still filling after the sign-in may hold another), Back leaving
    // whatever opened instead.
    bool ChooseInRowMenu(std::initializer_list<UINT> keys, const std::string& item)
    {
        return WaitFor([&] {
            if (Keys(keys) && Device().Call("menu").text == "1" && ChooseByKeys(item))
                return true;
            while (Device().Call("menu").text == "1" || FocusedScreen() != u"Yarvo")
                Key(VK_TBACK);
            return false;
        });
    }
    // The soft key (0 left, 1 right) that reads `text`, or -1.
    int SoftKeyReading(const std::u16string& text)
    {
        std::istringstream lines(Device().Call("softkeys").text);
        int index = 0;
        for (std::string line; std::getline(lines, line); ++index)
            if (Utf8ToWide(line.c_str()) == text)
                return index;
        return -1;
    }
    // Waits until the screen's middle column holds still: what arrived is shown.
    void Settle()
    {
        const auto column = [&] {
            std::vector<COLORREF> pixels;
            if (const std::optional<WindowInfo> main = TopLevel(u"Yarvo"))
                for (int y = 0; y < main->rect.bottom; y += 2)
                    pixels.push_back(Device().Pixel((main->rect.left + main->rect.right) / 2, y));
            return pixels;
        };
        std::vector<COLORREF> last;
        int unchanged = 0;
        ASSERT_TRUE(WaitFor([&] {
            std::vector<COLORREF> now = column();
            unchanged = now == last ? unchanged + 1 : 0;
            last = std::move(now);
            return unchanged >= 3;
        }));
    }
    // The title of the screen that holds the keyboard focus.
    std::u16string FocusedScreen()
    {
        std::u16string title;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                title = window.text;
            if (window.focus)
                return title;
        }
        return {};
    }
    // Settings, its premium page (the fourth), the option of the home screen, "ok", by keys.
    bool TurnOnHomeScreenItem()
    {
        if (!SoftKey(1) || !Keys({ VK_UP, VK_UP, VK_UP, VK_RETURN }))
            return false;
        if (!WaitFor([&] { return FocusedScreen() == Phrase("settings"); }) || !Keys({ VK_RIGHT, VK_RIGHT, VK_RIGHT }))
            return false;
        const std::u16string option = Phrase("enable glimmet plugin");
        for (int row = 0; row < 10 && FocusedWindowText() != option; ++row)
            Key(VK_DOWN);
        return FocusedWindowText() == option && Key(VK_RETURN) && SoftKey(0);
    }
    std::u16string FocusedWindowText()
    {
        for (const WindowInfo& window : Windows())
            if (window.focus)
                return window.text;
        return {};
    }
    // Starts the phone's home screen, as the phone has it, and reads what it loaded.
    bool HomeScreenShowsTheItem()
    {
        const int pid = platform::control::StartHomeScreen("SmartPhone");
        if (pid <= 0)
            return false;
        bool shown = false;
        {
            platform::control::Client home(pid, 60000);
            shown = home.connected() && WaitFor([&] {
                home.WaitIdle();
                for (const std::string& line : home.Records("home"))
                    if (line.find("plugin Yarvo") != std::string::npos)
                        return true;
                return false;
            });
            if (shown)
                Screenshot("end-to-end-keypad-home-" + ScreenName() + ".png", home);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return shown;
    }
    void Screenshot(const std::string& name, platform::control::Client& device)
    {
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        device.Call("screenshot " + (std::filesystem::path(YARVO_GALLERY_DIR) / name).string());
    }
    using ProgramEndToEnd::Screenshot;
    bool InputPanelShown()
    {
        for (const WindowInfo& window : Windows())
            if (window.class_name == u"SipWndClass" && window.visible)
                return true;
        return false;
    }

    static std::u16string Phrase(const char* key) { return Utf8ToWide(QV_GetPhrase(key)); }
};

// The contacts by keys: Right leaves the home page for the contacts, where the keypad letters
// narrow the list at once; Back takes back the last key only; the action key opens the row's menu
// on its first item, the chat. In the chat nothing covers the message field: typing shows there,
// Back erases it, and once it is empty Back leaves the chat.
TEST_P(KeypadProgram, TypingNarrowsTheContactsAndBackTakesBackOneKeyThenLeavesTheChat)
{
    ASSERT_TRUE(Key(VK_RIGHT)) << "from the home page to the contacts";
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // "botw" matches nobody; Back leaves "bot", which Echo Bot alone matches.
    ASSERT_TRUE(Typed(u"2689"));
    ASSERT_TRUE(Key(VK_TBACK));
    ASSERT_TRUE(Keys({ VK_END, VK_RETURN }));
    ASSERT_EQ(Device().Call("menu").text, "1") << "the row's menu";
    ASSERT_TRUE(Key(VK_RETURN)) << "its first item";
    ASSERT_TRUE(WaitFor([&] { return TopLevel(u"Echo Bot").has_value(); }));

    EXPECT_FALSE(InputPanelShown());
    ASSERT_TRUE(WaitFor([&] { return FocusedField(u"Echo Bot").has_value(); }));
    ASSERT_TRUE(Typed(u"Hello thereo"));
    ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_EQ(FocusedField(u"Echo Bot").value_or(u"<none>"), u"Hello there");
    ASSERT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return TakenByServer("echo", "Hello there") == 1; })) << "the bot's answer";
    EXPECT_FALSE(InputPanelShown());
    Settle();
    ASSERT_TRUE(Screenshot("end-to-end-keypad-chat-" + ScreenName() + ".png"));

    ASSERT_TRUE(Typed(u"ok"));
    ASSERT_TRUE(Keys({ VK_TBACK, VK_TBACK }));
    EXPECT_EQ(FocusedField(u"Echo Bot").value_or(u"<none>"), u"");
    EXPECT_TRUE(TopLevel(u"Echo Bot").has_value()) << "Back erased and left the chat open";
    ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_TRUE(WaitFor([&] { return !TopLevel(u"Echo Bot").has_value(); })) << "Back left the empty chat";
    EXPECT_TRUE(TopLevel(u"Yarvo").has_value());

    // The list as the user left it: every contact again once Back has taken back every key.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Key(VK_TBACK));
    ASSERT_TRUE(Key(VK_HOME));
    Settle();
    ASSERT_TRUE(Screenshot("end-to-end-keypad-contactlist-" + ScreenName() + ".png"));
    EXPECT_TRUE(TopLevel(u"Yarvo").has_value()) << "Back on the list leaves the program up";
}

// Every screen opened by keys goes again with Back, whatever has the focus there, and leaves the
// main window up; a soft key's menu chooses its first item with the action key at once.
TEST_P(KeypadProgram, BackLeavesEveryScreenOpenedByKeys)
{
    struct Step {
        const char* screen;
        std::function<void()> open;
    };
    const Step steps[] = {
        { "the friend request of the home page's first row",
          [&] { ChooseInRowMenu({ VK_RIGHT, VK_LEFT, VK_HOME, VK_DOWN, VK_RETURN }, QV_GetPhrase("view request")); } },
        { "the account's settings, last in the menu's first item, the account's own menu",
          [&] { SoftKey(1) && Keys({ VK_RETURN, VK_UP, VK_RETURN }); } },
        { "settings, third from the end of the menu", [&] { SoftKey(1) && Keys({ VK_UP, VK_UP, VK_UP, VK_RETURN }); } },
        { "a contact's properties, the last item of its row's menu",
          [&] { Key(VK_RIGHT) && Typed(u"2542") && Keys({ VK_END, VK_RETURN, VK_UP, VK_RETURN }); } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.screen);
        const std::set<std::u16string> before = Screens();
        step.open();
        const std::u16string opened = NewScreen(before);
        ASSERT_FALSE(opened.empty()) << "a screen opened";
        ASSERT_TRUE(Key(VK_TBACK));
        EXPECT_TRUE(WaitFor([&] { return !TopLevel(opened).has_value(); })) << WideToUtf8(opened) << " stays";
        EXPECT_TRUE(TopLevel(u"Yarvo").has_value());
    }
}

// The home page's location row, by keys: its menu offers location by hand, which goes on from the
// consent to the place's country, its marker and its name; the proposed name is chosen whole, so
// typing replaces it and Back erases it. Back on the map leaves the wizard.
TEST_P(KeypadProgram, LocationByHandGoesOnFromTheConsentToTheNameWhichTypingReplaces)
{
    const std::u16string wizard = Phrase("manual location");
    // The location row is the home page's last, once the plug-in has added it.
    auto chooseByHand = [&] { return ChooseInRowMenu({ VK_RIGHT, VK_LEFT, VK_END, VK_RETURN }, WideToUtf8(wizard)); };
    ASSERT_TRUE(chooseByHand());
    ASSERT_TRUE(WaitFor([&] { return FocusedScreen() == Phrase("opt-in"); })) << "the consent first";
    const int agree = SoftKeyReading(Phrase("i agree"));
    ASSERT_GE(agree, 0) << Device().Call("softkeys").text;
    ASSERT_TRUE(SoftKey(agree));
    ASSERT_TRUE(WaitFor([&] { return FocusedScreen() == wizard; })) << "then the countries, in front";

    const int ok = SoftKeyReading(Phrase("ok"));
    ASSERT_GE(ok, 0) << Device().Call("softkeys").text;
    ASSERT_TRUE(SoftKey(ok)) << "the country";
    ASSERT_TRUE(SoftKey(ok)) << "the marker";
    EXPECT_EQ(FocusedField(wizard).value_or(u"<none>"), Phrase("use nearest"));
    ASSERT_TRUE(Typed(u"Home Base"));
    EXPECT_EQ(FocusedField(wizard).value_or(u"<none>"), u"Home Base");
    ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_EQ(FocusedField(wizard).value_or(u"<none>"), u"Home Bas");
    ASSERT_TRUE(SoftKey(SoftKeyReading(Phrase("finish"))));
    ASSERT_TRUE(WaitFor([&] { return !TopLevel(wizard).has_value(); }));

    // Again, on the map: Back leaves.
    ASSERT_TRUE(chooseByHand());
    ASSERT_TRUE(WaitFor([&] { return FocusedScreen() == wizard; })) << "consent given once";
    ASSERT_TRUE(SoftKey(ok));
    ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_TRUE(WaitFor([&] { return !TopLevel(wizard).has_value(); }));
}

// A group's page by keys: the user's own row offers no action on the user, another member's the
// administrator's actions.
TEST_P(KeypadProgram, TheUsersOwnRowInAGroupOffersNothingToDoToThemselves)
{
    ASSERT_TRUE(Keys({ VK_RIGHT, VK_RIGHT })) << "the contacts, then the group";
    auto rowMenu = [&](const std::u16string& letters) {
        std::vector<std::string> items;
        if (Typed(letters) && Keys({ VK_END, VK_RETURN }) && Device().Call("menu").text == "1")
            items = MenuItems();
        Key(VK_TBACK); // the menu
        for (size_t i = 0; i < letters.size(); ++i)
            Key(VK_TBACK);
        return items;
    };
    const std::vector<std::string> own = rowMenu(u"3366"); // "demo"
    EXPECT_EQ(own, (std::vector<std::string> { QV_GetPhrase("properties"), QV_GetPhrase("expand") }));
    const std::vector<std::string> alice = rowMenu(u"2542");
    for (const char* action : { "admin", "mod", "silence", "kick", "ban" })
        EXPECT_NE(std::find(alice.begin(), alice.end(), QV_GetPhrase(action)), alice.end()) << action;
}

// The option of the account settings puts Yarvo on the phone's own home screen, where a fresh
// phone's home screen shows it.
TEST_P(KeypadProgram, TheHomeScreenOptionPutsTheItemOnThePhonesHomeScreen)
{
    ASSERT_TRUE(TurnOnHomeScreenItem());
    EXPECT_EQ(Box(), "") << "no failure to tell";
    EXPECT_TRUE(HomeScreenShowsTheItem());
}

// A scheme that cannot be read: the user is told, and the option stays off.
TEST_P(KeypadProgram, AHomeScreenItemThatCannotBePutThereIsTold)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string missing = u"\\Windows\\missing.home.xml";
    for (const char16_t* value : { u"Scheme", u"SchemeFailSafe" })
        RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                       static_cast<DWORD>((missing.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    ASSERT_TRUE(TurnOnHomeScreenItem());
    ASSERT_TRUE(WaitFor([&] { return !Box().empty(); }));
    EXPECT_EQ(Box(), QV_GetPhrase("application name") + std::string("\n") + QV_GetPhrase("home screen item not added"));
    EXPECT_TRUE(AnswerBox(IDOK));
    QV_API_Cleanup(); // the program's registry, not a copy cached here
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 0) << "the option shows that it is not there";
}

// The contacts' first visit: the first key typed narrows the list at once, and the action key
// then acts on the first contact that matches, never on a section's header (which it would fold
// away).
TEST_P(KeypadProgram, TheFirstKeyOnTheContactsNarrowsThemAndTheActionKeyActsOnTheFirstMatch)
{
    ASSERT_TRUE(Key(VK_RIGHT)) << "from the home page to the contacts, for the first time";
    ASSERT_TRUE(WaitFor([&] {
        const std::optional<WindowInfo> list = ContactListWindow();
        return list && list->focus;
    }));
    Settle();
    const WindowInfo list = *ContactListWindow();
    const std::vector<COLORREF> every = ListColumns(list);
    ASSERT_TRUE(Typed(u"2"));
    Settle();
    const std::vector<COLORREF> narrowed = ListColumns(list);
    EXPECT_NE(narrowed, every) << "the first key shows at once";
    ASSERT_TRUE(Key(VK_TBACK));
    Settle();
    EXPECT_NE(ListColumns(list), narrowed) << "and so does Back";

    // "alic": Alice alone.
    ASSERT_TRUE(Typed(u"2542"));
    ASSERT_TRUE(Key(VK_RETURN));
    ASSERT_EQ(Device().Call("menu").text, "1") << "the contact's menu, not a folded section";
    ASSERT_TRUE(Key(VK_RETURN)) << "its first item, the chat";
    EXPECT_TRUE(WaitFor([&] { return TopLevel(u"Alice").has_value(); }));
}

// The home page by keys with its last row, the location, selected: a message that adds a row
// above it leaves the location selected, and the action key acts on it.
TEST_P(KeypadProgram, AMessageThatAddsRowsAboveKeepsTheSelectedRow)
{
    const std::string byHand = QV_GetPhrase("manual location");
    auto locationMenu = [&] {
        std::vector<std::string> items;
        if (Key(VK_RETURN) && Device().Call("menu").text == "1")
            items = MenuItems();
        // Back out of whatever the key opened: the menu, or the screen of another row (the
        // profile's, while the location row is not there yet).
        for (int i = 0; i < 4 && (Device().Call("menu").text == "1" || FocusedScreen() != u"Yarvo"); ++i)
            Key(VK_TBACK);
        return std::find(items.begin(), items.end(), byHand) != items.end();
    };
    // The location row is the home page's last, once the plug-in has added it.
    ASSERT_TRUE(WaitFor([&] { return Keys({ VK_RIGHT, VK_LEFT, VK_END }) && locationMenu(); }));
    Settle();
    const WindowInfo page = *ContactListWindow();
    const std::vector<COLORREF> before = ListColumns(page);
    // Echo Bot has nothing unread yet: its message is a new row of the messages at the top.
    Control(R"({"cmd": "inject_message", "from": "echo", "to": "demo", "text": "A row above"})");
    ASSERT_TRUE(WaitFor([&] { return ListColumns(page) != before; })) << "the message's row";
    Settle();
    EXPECT_TRUE(locationMenu()) << "the location row is still the selected one";
}

// A contact the server does not know: the form comes back with the name the user typed chosen
// whole, so typing replaces it and Back erases it, where the caret before the kept name would let
// Back erase nothing and put what is typed in front of it.
TEST_P(KeypadProgram, AContactNotFoundComesBackWithTheTypedNameChosenWhole)
{
    const std::u16string wizard = Phrase("add a contact");
    ASSERT_TRUE(SoftKey(1) && ChooseByKeys(QV_GetPhrase("contacts")) && ChooseByKeys(WideToUtf8(wizard)));
    ASSERT_TRUE(WaitFor([&] { return FocusedField(wizard).has_value(); })) << "the name's field";
    ASSERT_TRUE(Typed(u"nobody"));
    ASSERT_EQ(FocusedField(wizard).value_or(u"<none>"), u"nobody");
    ASSERT_TRUE(SoftKey(SoftKeyReading(Phrase("ok"))));
    ASSERT_TRUE(WaitFor([&] { return FocusedField(wizard).has_value(); })) << "the form again";
    EXPECT_EQ(FocusedField(wizard).value_or(u"<none>"), u"nobody");
    ASSERT_TRUE(Typed(u"dora"));
    EXPECT_EQ(FocusedField(wizard).value_or(u"<none>"), u"dora");
    ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_EQ(FocusedField(wizard).value_or(u"<none>"), u"dor");
}

// Down from the contacts' last row takes the focus to the status bar, whose focus mark shows
// there as on any other control, and goes with the focus.
TEST_P(KeypadProgram, TheStatusBarShowsWhenItHasTheFocus)
{
    ASSERT_TRUE(Keys({ VK_RIGHT, VK_END }));
    auto bar = [&] {
        std::optional<WindowInfo> lowest;
        for (const WindowInfo& child : ChildrenOf(u"Yarvo", 1))
            if (!lowest || child.rect.top > lowest->rect.top)
                lowest = child;
        return lowest;
    };
    ASSERT_TRUE(bar().has_value());
    const RECT area = bar()->rect;
    // The mark's four edges, two pixels inside the bar's.
    auto edges = [&] {
        std::vector<COLORREF> pixels;
        for (int x = area.left + 2; x < area.right - 1; ++x)
            for (int y : { static_cast<int>(area.top) + 2, static_cast<int>(area.bottom) - 2 })
                pixels.push_back(Device().Pixel(x, y));
        for (int y = area.top + 2; y < area.bottom - 1; ++y)
            for (int x : { static_cast<int>(area.left) + 2, static_cast<int>(area.right) - 2 })
                pixels.push_back(Device().Pixel(x, y));
        return pixels;
    };
    Settle();
    const std::vector<COLORREF> unfocused = edges();
    ASSERT_TRUE(Key(VK_DOWN));
    ASSERT_TRUE(WaitFor([&] { return bar()->focus; })) << "past the last row, the bar";
    const std::vector<COLORREF> focused = edges();
    size_t changed = 0;
    for (size_t i = 0; i < focused.size(); ++i)
        changed += focused[i] != unfocused[i] ? 1 : 0;
    EXPECT_GE(changed, focused.size() / 3) << "a dotted mark along the edges";
    ASSERT_TRUE(Key(VK_UP));
    ASSERT_TRUE(WaitFor([&] { return !bar()->focus; }));
    EXPECT_EQ(edges(), unfocused) << "the mark goes with the focus";
}

// The exit question answered "No": the keys reach the row the user left, at once.
TEST_P(KeypadProgram, AfterTheExitQuestionTheKeysReachTheRowAgain)
{
    ASSERT_TRUE(Key(VK_RIGHT)) << "from the home page to the contacts";
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    ASSERT_TRUE(Keys({ VK_HOME, VK_DOWN }));
    ASSERT_TRUE(ContactListWindow() && ContactListWindow()->focus);
    ASSERT_TRUE(SoftKey(1) && Keys({ VK_UP, VK_RETURN })) << "menu, exit";
    ASSERT_EQ(Box(), QV_GetPhrase("confirm exit (title)") + std::string("\n") + QV_GetPhrase("confirm exit (prompt)"));
    ASSERT_TRUE(AnswerBox(IDNO));
    const std::optional<WindowInfo> list = ContactListWindow();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->focus) << "the list has the focus again";
    ASSERT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(Device().Call("menu").text, "1") << "the action key opens the row's menu";
    Key(VK_TBACK);
}

INSTANTIATE_TEST_SUITE_P(Keypad, KeypadProgram, ::testing::ValuesIn(kKeypadScreens),
                         [](const auto& info) { return info.param.Name(); });

// A keypad phone's first start, the user signing in through the wizard by keys: the main window
// is then the program's first screen.
class KeypadFirstScreen : public ProgramOnScreen {
protected:
    bool Key(UINT key) { return Device().Key(key) && Device().WaitIdle(); }
    std::optional<WindowInfo> Focused()
    {
        for (const WindowInfo& window : Windows())
            if (window.focus)
                return window;
        return std::nullopt;
    }
    // Whether the server took the program's good-bye.
    bool SignedOff()
    {
        return Control(R"({"cmd": "received", "user": "demo", "command": "BYE"})").find(R"("packets": [])")
            == std::string::npos;
    }
    // The user opens the program again from the phone's menu: that start hands over to the
    // running one and ends.
    bool StartedAgain()
    {
        const pid_t again = StartAnotherProgram();
        if (again <= 0)
            return false;
        int status = -1;
        const bool ended = WaitFor([&] { return waitpid(again, &status, WNOHANG) == again; });
        if (!ended) {
            kill(again, SIGKILL);
            waitpid(again, nullptr, 0);
        }
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// Back on the main window, where no control takes it, leaves the program running and the user
// online: the program goes behind and is never closed or signed off. Started again, it comes
// back with the keys where they were; Back takes back the letters typed on the contacts one by
// one before it goes behind again.
TEST_P(KeypadFirstScreen, BackOnTheMainWindowLeavesTheProgramRunningAndOnline)
{
    StartServer();
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return WizardOpen(); }));
    // The address; Down past "no, new user" to "yes, have password", chosen by the action key;
    // Down to the password; "ok".
    ASSERT_TRUE(Device().Text(u"demo") && Device().WaitIdle());
    ASSERT_TRUE(Key(VK_DOWN) && Key(VK_DOWN) && Key(VK_RETURN));
    ASSERT_EQ(Fields().size(), 2u);
    ASSERT_TRUE(Key(VK_DOWN));
    ASSERT_TRUE(Fields().at(1).focus);
    ASSERT_TRUE(Device().Text(u"demo") && Device().WaitIdle());
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return !WizardOpen(); }));
    ASSERT_TRUE(WaitFor([&] { return Online("demo"); }));
    ASSERT_TRUE(WaitFor([&] { return Focused().has_value(); }));
    const WindowInfo control = *Focused();
    ASSERT_TRUE(TopLevel(u"Yarvo").has_value());

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Key(VK_TBACK)) << "Back " << i + 1;
    EXPECT_FALSE(Focused().has_value()) << "the program went behind";
    EXPECT_TRUE(Running());
    EXPECT_TRUE(TopLevel(u"Yarvo").has_value()) << "the main window is not closed";
    EXPECT_FALSE(SignedOff()) << "the program never signs off without asking";
    EXPECT_TRUE(Online("demo"));

    ASSERT_TRUE(StartedAgain());
    ASSERT_TRUE(WaitFor([&] { return Focused() && Focused()->hwnd == control.hwnd; })) << "the keys where they were";
    ASSERT_TRUE(Key(VK_RIGHT)) << "the contacts";
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    ASSERT_TRUE(Device().Text(u"3246") && Device().WaitIdle());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_TRUE(Focused().has_value()) << "four letters taken back, the program still in front";
    ASSERT_TRUE(Key(VK_TBACK));
    EXPECT_FALSE(Focused().has_value()) << "the fifth Back";
    EXPECT_TRUE(Running());
    EXPECT_TRUE(TopLevel(u"Yarvo").has_value());
    EXPECT_FALSE(SignedOff());
    EXPECT_TRUE(Online("demo"));

    // The stand-in shows no home screen in front: a tap on the window still in sight brings it back.
    const std::optional<WindowInfo> main = TopLevel(u"Yarvo");
    ASSERT_TRUE(main.has_value());
    ASSERT_TRUE(Device().Tap((main->rect.left + main->rect.right) / 2, main->rect.bottom - 4) && Device().WaitIdle());
    EXPECT_TRUE(WaitFor([&] { return Focused().has_value(); })) << "a tap brings the program back";
}

INSTANTIATE_TEST_SUITE_P(Keypad, KeypadFirstScreen, ::testing::ValuesIn(kKeypadScreens),
                         [](const auto& info) { return info.param.Name(); });

}

