// Friend requests end to end: the real plug-in signed in to the development server, its requests
// shown as rows of a stand-in home window, answered from the row's menu and from the dialog, and
// what the server takes and answers. Also the faults of the modal loops: the menu, the add-back
// question and the dialog's message boxes dispatch packets that can take the request away.
#include "MessageTestSupport.h"
#include "RequestAnswers.h"
#include "StandInHome.h"

#include <api/HomeWindow.h>
#include <toolkit/ToggleControl.h>
#include <toolkit/WizardForm.h>

#include <platform_shell_test.h>

#include <memory>
#include <set>
#include <string>

using messagetest::MessageTest;

namespace {

constexpr int kCarol = 1005;
// Positions in the row's menu, separators counted.
constexpr int kMenuView = 0;
constexpr int kMenuAccept = 2;
constexpr int kMenuDecline = 3;
constexpr int kMenuChat = 5;
constexpr int kMenuProperties = 6;

class FriendRequestTest : public MessageTest {
protected:
    void SetUp() override
    {
        MessageTest::SetUp();
        home = std::make_unique<StandInHome>();
    }

    void TearDown() override
    {
        QV_PluginStopAll();
        home.reset();
        MessageTest::TearDown();
    }

    void SignInWithCarolsRow(const std::vector<std::string>& serverArguments = {})
    {
        SignIn(serverArguments);
        ASSERT_TRUE(PumpUntil([&] { return home->RowTitled("carol") != nullptr; }, 20));
    }

    StandInHome::Row* Carol() { return home->RowTitled("carol"); }

    // How many requests of exactly that command the server took from the user: a request written
    // again after a drop counts once.
    int Received(const std::string& command)
    {
        const std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": ")" + command + "\"}");
        const std::string marker = "\"mesg-id\": \"";
        std::set<std::string> ids;
        for (size_t at = answer.find(marker); at != std::string::npos; at = answer.find(marker, at + 1)) {
            const size_t start = at + marker.size();
            ids.insert(answer.substr(start, answer.find('"', start) - start));
        }
        return static_cast<int>(ids.size());
    }

    std::string LastReceived(const std::string& command)
    {
        const std::string answer = Control(R"({"cmd": "received", "user": "demo", "command": ")" + command + "\"}");
        const size_t at = answer.rfind("\"command\": \"" + command + "\"");
        return at == std::string::npos ? std::string() : answer.substr(at);
    }

    // The server keeps these commands unhandled until they are released.
    void Hold(const std::string& commands) { Control(R"({"cmd": "faults", "hold_commands": [)" + commands + "]}"); }
    void Release(const std::string& command) { Control(R"({"cmd": "release", "command": ")" + command + "\"}"); }

    // The menu of the row, with the script choosing from it.
    void ChooseFromMenu(StandInHome::Row* row, int position)
    {
        ModalScript script;
        script.Then([&] { return platform_test::PopupMenuLevels() > 0 && platform_test::ChoosePopupMenuItem(position); });
        StandInHome::OpenMenu(row);
        EXPECT_TRUE(script.Done());
    }

    // The open dialog of the plug-in, read through its window.
    static HWND DialogWindow()
    {
        HWND window = FindWindowW(nullptr, u"friend request");
        return window && IsWindowVisible(window) ? window : nullptr;
    }
    static WizardForm* Dialog()
    {
        HWND window = DialogWindow();
        return window ? static_cast<WizardForm*>(static_cast<Window*>(GetPropW(window, u"Yarvo"))) : nullptr;
    }
    static std::u16string Heading() { return Dialog() ? Dialog()->heading() : u""; }
    static std::u16string Status()
    {
        WizardForm* dialog = Dialog();
        if (!dialog || !dialog->statusLabel())
            return u"";
        WCHAR text[128] = {};
        GetWindowTextW(dialog->statusLabel()->hwnd(), text, 128);
        return text;
    }
    // A toggle of the dialog's page by its label, or null.
    static ToggleControl* Toggle(const std::u16string& label)
    {
        struct Search {
            std::u16string label;
            HWND found { nullptr };
        } search { label };
        HWND dialog = DialogWindow();
        if (!dialog)
            return nullptr;
        EnumChildWindows(
            dialog,
            [](HWND child, LPARAM parameter) -> BOOL {
                auto* search = reinterpret_cast<Search*>(parameter);
                WCHAR text[64] = {};
                GetWindowTextW(child, text, 64);
                if (search->label == text && GetPropW(child, u"Yarvo") && !GetWindow(child, GW_CHILD))
                    search->found = child;
                return search->found == nullptr;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found ? static_cast<ToggleControl*>(static_cast<Window*>(GetPropW(search.found, u"Yarvo")))
                            : nullptr;
    }
    static void Click(ToggleControl* toggle)
    {
        ASSERT_NE(toggle, nullptr);
        SendMessageW(toggle->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    }
    bool OpenDialogOnCarol()
    {
        StandInHome::PressEnter(Carol());
        return PumpUntil([] { return Dialog() != nullptr; }, 10);
    }
    bool PressOk() { return platform_test::PressSoftKey(DialogWindow(), 0); }

    std::unique_ptr<StandInHome> home;
};

ContactData Of(ContactHandle contact)
{
    ContactData record {};
    record.size = sizeof record;
    QV_GetContactData(contact, &record);
    return record;
}

TEST_F(FriendRequestTest, RequestsAtSignInAndOnlineBecomeRowsOfOneSection)
{
    SignInWithCarolsRow();
    ASSERT_EQ(home->sections.size(), 1u);
    const StandInHome::Section& section = home->sections.front();
    EXPECT_EQ(section.name, "AWAITING_ACCEPTANCE");
    EXPECT_EQ(section.title, "friend requests (header)");
    EXPECT_TRUE(section.insertedFirst);
    EXPECT_EQ(Carol()->subtitle, "Hi, please add me");
    IconResource icon {};
    QV_GetContactIconResource(&icon, ContactOnService(kCarol));
    EXPECT_EQ(Carol()->iconModule, icon.module);
    EXPECT_EQ(Carol()->iconResource, icon.name);

    Control(R"({"cmd": "ask_contact", "from": "dora", "to": "demo", "message": "hello from dora"})");
    ASSERT_TRUE(PumpUntil([&] { return home->RowTitled("dora") != nullptr; }, 20));
    EXPECT_EQ(home->RowTitled("dora")->subtitle, "hello from dora");

    // A newer request under the same id takes the row's place.
    const StandInHome::Row* first = home->RowTitled("dora");
    Control(R"({"cmd": "ask_contact", "from": "dora", "to": "demo", "message": "second try"})");
    ASSERT_TRUE(PumpUntil([&] { return home->RowTitled("dora") && home->RowTitled("dora")->subtitle == "second try"; }, 20));
    EXPECT_EQ(home->RowCount(), 2u);
    EXPECT_NE(home->RowTitled("dora"), first);
    EXPECT_EQ(home->createSectionCalls, 1);
}

struct MenuCase {
    const char* name;
    int position;
    // 0: no question is expected.
    int questionAnswer;
    bool addsBack;
    // -1: nothing is answered.
    int accepted;
    const char* subtitle;
    const char* call;
};

class FriendRequestMenuTest : public FriendRequestTest, public ::testing::WithParamInterface<MenuCase> { };

TEST_P(FriendRequestMenuTest, TheRowsMenuAnswersAtOnce)
{
    const MenuCase& test = GetParam();
    answerBoxes = false;
    SignInWithCarolsRow();
    Hold(R"("CONTACT ADD RESP")");
    std::u16string question;
    {
        ModalScript script;
        script.Then([&] { return platform_test::PopupMenuLevels() > 0 && platform_test::ChoosePopupMenuItem(test.position); });
        if (test.questionAnswer)
            script.Then([&] {
                if (!platform_test::MessageBoxWindow())
                    return false;
                question = platform_test::MessageBoxText();
                return platform_test::AnswerMessageBox(test.questionAnswer);
            });
        StandInHome::OpenMenu(Carol());
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(question, test.questionAnswer ? u"counteradd prompt" : u"");
    ASSERT_NE(Carol(), nullptr);
    EXPECT_EQ(Carol()->subtitle, test.subtitle);
    if (test.call) {
        ASSERT_EQ(home->calls.size(), 1u);
        EXPECT_EQ(home->calls[0].function, test.call);
        EXPECT_STREQ(Of(home->calls[0].contact).userName, "carol");
    } else
        EXPECT_TRUE(home->calls.empty());

    if (test.addsBack) {
        ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD") == 1; }, 20));
        EXPECT_NE(LastReceived("CONTACT ADD").find("\"name\": \"carol\""), std::string::npos);
    }
    if (test.accepted < 0) {
        PumpFor(200);
        EXPECT_EQ(Received("CONTACT ADD RESP"), 0);
        return;
    }
    ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1; }, 20));
    const std::string answer = LastReceived("CONTACT ADD RESP");
    EXPECT_NE(answer.find("\"source-id\": \"1005\""), std::string::npos) << answer;
    EXPECT_EQ(answer.find("\"accepted\": \"1\"") != std::string::npos, test.accepted == 1) << answer;
    // The row reads the answer until the server confirms it.
    PumpFor(100);
    EXPECT_EQ(Carol()->subtitle, test.subtitle);
    Release("CONTACT ADD RESP");
    EXPECT_TRUE(PumpUntil([&] { return Carol() == nullptr; }, 20));
    EXPECT_EQ(Received("CONTACT ADD"), test.addsBack ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FriendRequestMenuTest,
    ::testing::Values(MenuCase { "AcceptAndAddBack", kMenuAccept, IDYES, true, 1, "accepting contact", nullptr },
                      MenuCase { "AcceptOnly", kMenuAccept, IDNO, false, 1, "accepting contact", nullptr },
                      MenuCase { "Decline", kMenuDecline, 0, false, 0, "declining contact", nullptr },
                      MenuCase { "Chat", kMenuChat, 0, false, -1, "Hi, please add me", kFunctionChatContact },
                      MenuCase { "Properties", kMenuProperties, 0, false, -1, "Hi, please add me",
                                 kFunctionContactProperties }),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(FriendRequestTest, AcceptingAListedRequesterAsksNothing)
{
    answerBoxes = false;
    SignInWithCarolsRow();
    // The user adds carol meanwhile: she is on the list, her request still shown.
    RequestAnswers added;
    TextRequestRecord add { sizeof(TextRequestRecord), "carol", "hi", &RequestAnswers::Record, &added };
    ASSERT_EQ(QV_CallFunction(ServiceFunctionName(kServiceAddContact, OwnedService(QV_GetPrimaryService()).Get()).c_str(),
                              &add),
              1);
    ContactHandleQuery query {};
    query.id = kCarol;
    ASSERT_EQ(QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, OwnedService(QV_GetPrimaryService()).Get()).c_str(),
                              &query),
              1);
    OwnedContact carol(query.contact);
    ASSERT_TRUE(PumpUntil([&] { return QV_GroupContainsMember(OwnedGroup(QV_GetGroup(0, 1)).Get(), carol.Get()) != 0; }, 20));
    bool asked = false;
    {
        ModalScript script;
        script.Then([&] { return platform_test::PopupMenuLevels() > 0 && platform_test::ChoosePopupMenuItem(kMenuAccept); });
        script.Then([&] { return asked = platform_test::MessageBoxWindow() != nullptr, asked; });
        StandInHome::OpenMenu(Carol());
        if (asked)
            platform_test::AnswerMessageBox(IDNO);
    }
    EXPECT_FALSE(asked);
    ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1; }, 20));
    EXPECT_EQ(Received("CONTACT ADD"), 1);
}

TEST_F(FriendRequestTest, EnterAndDoubleTapOpenTheDialogASingleTapOnlySelects)
{
    SignInWithCarolsRow();
    EXPECT_EQ(home->RowCount(), 1u);
    StandInHome::Tap(Carol(), false);
    PumpFor(100);
    EXPECT_EQ(Dialog(), nullptr);
    StandInHome::Tap(Carol(), true);
    ASSERT_TRUE(PumpUntil([] { return Dialog() != nullptr; }, 10));
    EXPECT_EQ(Heading(), u"friend request");
    EXPECT_EQ(platform_test::SoftKeyText(DialogWindow(), 0), u"ok");
    EXPECT_EQ(platform_test::SoftKeyText(DialogWindow(), 1), u"cancel");
    HWND first = DialogWindow();
    // Enter on the row again: the open dialog makes way for a new one.
    StandInHome::PressEnter(Carol());
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(first) && Dialog() != nullptr; }, 10));
    // "view request" in the menu opens it too.
    first = DialogWindow();
    ChooseFromMenu(Carol(), kMenuView);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(first) && Dialog() != nullptr; }, 10));
    testdevice::SaveScreenshotOnFailure("friendrequest-");
}

TEST_F(FriendRequestTest, TheDialogShowsTheRequestAndChoosingDeclineDisablesAddingBack)
{
    SignInWithCarolsRow();
    ASSERT_TRUE(OpenDialogOnCarol());
    ToggleControl* accept = Toggle(u"accept");
    ToggleControl* decline = Toggle(u"decline");
    ToggleControl* addBack = Toggle(u"also add to my contacts");
    ASSERT_TRUE(accept && decline && addBack);
    EXPECT_TRUE(accept->IsChecked());
    EXPECT_TRUE(addBack->IsChecked() && addBack->IsEnabled());
    Click(decline);
    ASSERT_TRUE(PumpUntil([&] { return !addBack->IsEnabled(); }, 10));
    EXPECT_FALSE(addBack->IsChecked());
    EXPECT_FALSE(accept->IsChecked());
    Click(accept);
    ASSERT_TRUE(PumpUntil([&] { return addBack->IsEnabled(); }, 10));
    EXPECT_TRUE(addBack->IsChecked());

    Click(decline);
    ASSERT_TRUE(PumpUntil([&] { return !addBack->IsEnabled(); }, 10));
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([] { return Heading() == u"declining contact"; }, 10));
    EXPECT_EQ(Status(), u"declining contact");
    EXPECT_EQ(Toggle(u"accept"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1; }, 20));
    EXPECT_EQ(LastReceived("CONTACT ADD RESP").find("\"accepted\""), std::string::npos);
    // The confirmation takes the row; the dialog, past its page, stays until "ok".
    ASSERT_TRUE(PumpUntil([&] { return Carol() == nullptr; }, 20));
    EXPECT_EQ(Heading(), u"declining contact");
    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(PumpUntil([] { return DialogWindow() == nullptr; }, 10));
}

TEST_F(FriendRequestTest, AcceptingWithAddingBackWaitsForTheContactToBeAdded)
{
    SignInWithCarolsRow();
    Hold(R"("CONTACT ADD RESP", "CONTACT ADD")");
    ASSERT_TRUE(OpenDialogOnCarol());
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([] { return Heading() == u"please wait"; }, 10));
    EXPECT_NE(Dialog()->busyIndicator(), nullptr);
    EXPECT_EQ(Toggle(u"accept"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1 && Received("CONTACT ADD") == 1; }, 20));
    EXPECT_NE(LastReceived("CONTACT ADD RESP").find("\"accepted\": \"1\""), std::string::npos);
    EXPECT_NE(LastReceived("CONTACT ADD").find("\"name\": \"carol\""), std::string::npos);
    EXPECT_EQ(home->RowTitled("carol") ? home->RowTitled("carol")->subtitle : "", "accepting contact");
    Release("CONTACT ADD");
    ASSERT_TRUE(PumpUntil([] { return Heading() == u"contact added"; }, 20));
    EXPECT_EQ(Status(), u"contact added (footer)");
    EXPECT_EQ(Dialog()->busyIndicator(), nullptr);
    // The acceptance's confirmation takes the row; the dialog stays with its outcome until "ok".
    Release("CONTACT ADD RESP");
    ASSERT_TRUE(PumpUntil([&] { return Carol() == nullptr; }, 20));
    PumpFor(100);
    EXPECT_EQ(Heading(), u"contact added");
    ASSERT_TRUE(PressOk());
    EXPECT_TRUE(PumpUntil([] { return DialogWindow() == nullptr; }, 10));
}

TEST_F(FriendRequestTest, AcceptingWithoutAddingBackEndsAtOnce)
{
    SignInWithCarolsRow();
    Hold(R"("CONTACT ADD RESP")");
    ASSERT_TRUE(OpenDialogOnCarol());
    Click(Toggle(u"also add to my contacts"));
    ASSERT_TRUE(PumpUntil([] { return Toggle(u"also add to my contacts") && !Toggle(u"also add to my contacts")->IsChecked(); }, 10));
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([] { return Heading() == u"accepting contact"; }, 10));
    EXPECT_EQ(Status(), u"accepting contact");
    EXPECT_EQ(Dialog()->busyIndicator(), nullptr);
    // "ok" on the last step closes it.
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([] { return DialogWindow() == nullptr; }, 10));
    ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1; }, 20));
    EXPECT_EQ(Received("CONTACT ADD"), 0);
}

struct ResultCase {
    int code;
    const char16_t* heading;
    const char16_t* status;
};

class FriendRequestResultTest : public FriendRequestTest, public ::testing::WithParamInterface<ResultCase> { };

TEST_P(FriendRequestResultTest, TheOutcomeOfAddingBackIsShown)
{
    SignInWithCarolsRow();
    Control(R"({"cmd": "faults", "answer_codes": {"CONTACT ADD": )" + std::to_string(GetParam().code) + "}}");
    ASSERT_TRUE(OpenDialogOnCarol());
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([] { return Heading() != u"please wait" && Heading() != u"friend request"; }, 20));
    EXPECT_EQ(Heading(), GetParam().heading);
    EXPECT_EQ(Status(), GetParam().status);
    EXPECT_EQ(Dialog()->busyIndicator(), nullptr);
}

// A contact already on the list is what accepting asked for: the acceptance itself put it there.
INSTANTIATE_TEST_SUITE_P(Codes, FriendRequestResultTest,
                         ::testing::Values(ResultCase { 2, u"error", u"contact not found" },
                                           ResultCase { 12, u"contact added", u"contact added (footer)" },
                                           ResultCase { 100, u"error", u"disconnected (response)" },
                                           ResultCase { 7, u"error", u"error 7" }),
                         [](const ::testing::TestParamInfo<ResultCase>& info) {
                             return "Code" + std::to_string(info.param.code);
                         });

TEST_F(FriendRequestTest, AResultAfterTheDialogClosedChangesNothing)
{
    SignInWithCarolsRow();
    Hold(R"("CONTACT ADD RESP", "CONTACT ADD")");
    ASSERT_TRUE(OpenDialogOnCarol());
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([&] { return Heading() == u"please wait" && Received("CONTACT ADD") == 1; }, 20));
    ASSERT_TRUE(platform_test::PressSoftKey(DialogWindow(), 1));
    ASSERT_TRUE(PumpUntil([] { return DialogWindow() == nullptr; }, 10));
    // A new dialog on the same row; the old dialog's answer must not reach it.
    ASSERT_TRUE(OpenDialogOnCarol());
    Release("CONTACT ADD");
    PumpFor(300);
    EXPECT_EQ(Heading(), u"friend request");
    EXPECT_NE(Toggle(u"accept"), nullptr);
}

TEST_F(FriendRequestTest, ASessionEndTakesTheRowsAndTheDialog)
{
    SignInWithCarolsRow();
    ASSERT_TRUE(OpenDialogOnCarol());
    Control(R"({"cmd": "ghost", "user": "demo"})");
    EXPECT_TRUE(PumpUntil([&] { return home->RowCount() == 0 && DialogWindow() == nullptr; }, 20));
}

TEST_F(FriendRequestTest, ABridgedRequestIsAnsweredThroughItsBridgeAndGoesWithIt)
{
    SignInWithCarolsRow();
    Control(R"({"cmd": "bridge_friend_request", "bridge": 7, "contact": "fran@testnet", "nickname": "Fran", )"
            R"("message": "let me in"})");
    Control(R"({"cmd": "bridge_friend_request", "bridge": 7, "contact": "gil@testnet", "nickname": "Gil"})");
    ASSERT_TRUE(PumpUntil([&] { return home->RowTitled("fran@testnet") && home->RowTitled("gil@testnet"); }, 20));
    EXPECT_EQ(home->RowTitled("fran@testnet")->subtitle, "let me in");
    // No message: the nickname.
    EXPECT_EQ(home->RowTitled("gil@testnet")->subtitle, "Gil");
    ChooseFromMenu(home->RowTitled("fran@testnet"), kMenuDecline);
    ASSERT_TRUE(PumpUntil([&] { return Received("BRIDGE CONTACT ADD RESP") == 1; }, 20));
    const std::string answer = LastReceived("BRIDGE CONTACT ADD RESP");
    EXPECT_NE(answer.find("\"bridge-id\": \"7\""), std::string::npos) << answer;
    EXPECT_EQ(answer.find("\"accepted\""), std::string::npos) << answer;
    EXPECT_EQ(Received("CONTACT ADD RESP"), 0);
    ASSERT_TRUE(PumpUntil([&] { return home->RowTitled("fran@testnet") == nullptr; }, 20));

    Control(R"({"cmd": "bridge_off", "bridge": 7, "reason": "gone fishing"})");
    EXPECT_TRUE(PumpUntil([&] { return home->RowTitled("gil@testnet") == nullptr; }, 20));
    EXPECT_NE(Carol(), nullptr);
}

// The faults of the modal loops: while the row's menu, the add-back question or a message box of
// the dialog is open, the server's confirmation, a drop or a session end arrives.
enum class Loop { Menu, Question, DialogBox };
enum class Arrival { Confirmation, Drop, SessionEnd };

struct LoopCase {
    const char* name;
    Loop loop;
    Arrival arrival;
};

class FriendRequestLoopTest : public FriendRequestTest, public ::testing::WithParamInterface<LoopCase> {
protected:
    bool LoopOpen() const
    {
        return GetParam().loop == Loop::Menu ? platform_test::PopupMenuLevels() > 0
                                             : platform_test::MessageBoxWindow() != nullptr;
    }

    // What arrives, and when it has arrived.
    void Arrive()
    {
        switch (GetParam().arrival) {
        case Arrival::Confirmation:
            Release("CONTACT ADD RESP");
            break;
        case Arrival::Drop:
            m_statesBefore = states.size();
            Control(R"({"cmd": "drop", "user": "demo"})");
            break;
        case Arrival::SessionEnd:
            Control(R"({"cmd": "ghost", "user": "demo"})");
            break;
        }
    }
    bool Arrived()
    {
        if (GetParam().arrival == Arrival::Drop)
            return states.size() > m_statesBefore && states.back() == 100;
        return Carol() == nullptr;
    }

    // Closes the loop with a choice that would answer the request (again).
    bool Finish()
    {
        switch (GetParam().loop) {
        case Loop::Menu:
            // Accepting a request that is still there would ask the add-back question.
            return platform_test::ChoosePopupMenuItem(GetParam().arrival == Arrival::Drop ? kMenuDecline : kMenuAccept);
        case Loop::Question:
            return platform_test::AnswerMessageBox(IDYES);
        case Loop::DialogBox:
            return platform_test::AnswerMessageBox(IDOK);
        }
        return false;
    }

    size_t m_statesBefore { 0 };
};

TEST_P(FriendRequestLoopTest, NothingIsAnsweredTwiceNorUsedAfterItWent)
{
    const LoopCase& test = GetParam();
    answerBoxes = false;
    SignInWithCarolsRow();
    Hold(R"("CONTACT ADD RESP")");
    int answers = 0;
    if (test.arrival == Arrival::Confirmation) {
        // An answer already out and waiting for the server: what the confirmation confirms.
        ChooseFromMenu(Carol(), kMenuDecline);
        answers = 1;
        ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1; }, 20));
    }
    OwnedService primary(QV_GetPrimaryService());
    ServiceData state {};
    state.size = sizeof state;
    QV_GetServiceData(primary.Get(), &state);
    const int32_t connectedState = state.state;
    state.mask = kServiceMaskState;
    if (test.loop == Loop::DialogBox) {
        ASSERT_TRUE(OpenDialogOnCarol());
        // A service that reads as not connected for a moment: accepting then stops at a message box.
        state.state = 0;
        QV_SetServiceData(primary.Get(), &state);
    }

    std::u16string box;
    ModalScript script;
    if (test.loop == Loop::Question)
        script.Then([&] { return platform_test::PopupMenuLevels() > 0 && platform_test::ChoosePopupMenuItem(kMenuAccept); });
    script.Then([&] {
        if (!LoopOpen())
            return false;
        if (GetParam().loop != Loop::Menu)
            box = platform_test::MessageBoxText();
        state.state = connectedState;
        QV_SetServiceData(primary.Get(), &state);
        Arrive();
        return true;
    });
    script.Then([&] { return Arrived(); });
    script.Then([&] { return Finish(); });
    if (test.loop == Loop::DialogBox)
        PressOk();
    else
        StandInHome::OpenMenu(Carol());
    ASSERT_TRUE(PumpUntil([&] { return script.Done(); }, 30));
    if (test.loop == Loop::Question) {
        EXPECT_EQ(box, u"counteradd prompt");
    }
    if (test.loop == Loop::DialogBox) {
        EXPECT_EQ(box, u"not connected to service");
        // The dialog's own acceptance went out before its box.
        answers = test.arrival == Arrival::Confirmation ? 2 : 1;
    }

    if (test.arrival == Arrival::Drop) {
        // The request outlived the drop: the choice made in the loop stands, once.
        ASSERT_TRUE(PumpUntil([&] { return Received("CONTACT ADD RESP") == 1; }, 20));
        EXPECT_TRUE(PumpUntil([&] { return Received("CONTACT ADD") == (test.loop == Loop::Question ? 1 : 0); }, 20));
        ASSERT_NE(Carol(), nullptr);
        EXPECT_EQ(Carol()->subtitle, test.loop == Loop::Menu ? "declining contact" : "accepting contact");
        if (test.loop == Loop::DialogBox) {
            // Still on its page: without adding back, "ok" finishes without answering again.
            ASSERT_NE(Dialog(), nullptr);
            Click(Toggle(u"also add to my contacts"));
            ASSERT_TRUE(PumpUntil([] { return !Toggle(u"also add to my contacts")->IsChecked(); }, 10));
            ASSERT_TRUE(PressOk());
            ASSERT_TRUE(PumpUntil([] { return Heading() == u"accepting contact"; }, 10));
        }
        PumpFor(300);
        EXPECT_EQ(Received("CONTACT ADD RESP"), 1);
        return;
    }
    // The request went while the loop was open: nothing more is sent for it, and an open dialog
    // closes.
    PumpFor(300);
    EXPECT_EQ(Received("CONTACT ADD RESP"), answers);
    EXPECT_EQ(Received("CONTACT ADD"), 0);
    EXPECT_EQ(Carol(), nullptr);
    EXPECT_TRUE(PumpUntil([] { return DialogWindow() == nullptr; }, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FriendRequestLoopTest,
    ::testing::Values(LoopCase { "MenuConfirmation", Loop::Menu, Arrival::Confirmation },
                      LoopCase { "MenuDrop", Loop::Menu, Arrival::Drop },
                      LoopCase { "MenuSessionEnd", Loop::Menu, Arrival::SessionEnd },
                      LoopCase { "QuestionConfirmation", Loop::Question, Arrival::Confirmation },
                      LoopCase { "QuestionDrop", Loop::Question, Arrival::Drop },
                      LoopCase { "QuestionSessionEnd", Loop::Question, Arrival::SessionEnd },
                      LoopCase { "DialogBoxConfirmation", Loop::DialogBox, Arrival::Confirmation },
                      LoopCase { "DialogBoxDrop", Loop::DialogBox, Arrival::Drop },
                      LoopCase { "DialogBoxSessionEnd", Loop::DialogBox, Arrival::SessionEnd }),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Stopping the plug-in in the middle of its work leaves nothing of it: the dialog that waits for
// the outcome of adding back goes, a request whose answer is held hears its end once, at the stop,
// and what the server sends or releases afterwards reaches nothing: no reconnection, no row.
TEST_F(FriendRequestTest, StoppingThePlugInInTheMiddleOfItsWorkLeavesNothingOfIt)
{
    SignInWithCarolsRow();
    Hold(R"("CONTACT ADD RESP", "CONTACT ADD", "MESG HIST")");
    ASSERT_TRUE(OpenDialogOnCarol());
    ASSERT_TRUE(PressOk());
    ASSERT_TRUE(PumpUntil([&] { return Heading() == u"please wait" && Received("CONTACT ADD") == 1; }, 20));
    RequestAnswers history;
    OwnedGroup room(QV_GetGroup(5001, 0));
    ASSERT_NE(room.Get(), nullptr);
    HistoryQuery query {};
    query.count = -20;
    query.target = room.Get();
    query.isGroup = 1;
    query.seconds = static_cast<int32_t>(time(nullptr));
    query.callback = &RequestAnswers::Record;
    query.userData = &history;
    ASSERT_EQ(QV_CallFunction(kFunctionRequestMessageHistory, &query), 1);
    ASSERT_TRUE(PumpUntil([&] { return Received("MESG HIST") == 1; }, 20));

    QV_PluginStopAll();
    EXPECT_EQ(FindWindowW(nullptr, u"friend request"), nullptr) << "no window of the plug-in is left";
    EXPECT_EQ(history.codes, std::vector<int64_t> { 100 }) << "the request ends with the session";
    const size_t rows = home->RowCount();
    auto logons = [&] {
        const std::string answer = Control(R"({"cmd": "received", "command": "LOGON"})");
        size_t n = 0;
        for (size_t at = answer.find("\"index\""); at != std::string::npos; at = answer.find("\"index\"", at + 1))
            ++n;
        return n;
    };
    const size_t logonsAtStop = logons();
    ASSERT_GT(logonsAtStop, 0u);

    for (const char* command : { "CONTACT ADD", "CONTACT ADD RESP", "MESG HIST" })
        Release(command);
    Control(R"({"cmd": "ask_contact", "from": "dora", "to": "demo", "message": "hello"})");
    PumpFor(500);
    EXPECT_EQ(FindWindowW(nullptr, u"friend request"), nullptr);
    EXPECT_EQ(history.codes, std::vector<int64_t> { 100 });
    EXPECT_EQ(home->RowCount(), rows);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(logons(), logonsAtStop) << "no new sign-in";
}

}
