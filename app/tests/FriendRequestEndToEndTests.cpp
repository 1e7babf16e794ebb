// A friend request answered while both phones are signed in: Yarvo.exe as demo and as carol, each
// on a device root of its own, on one development server. Demo accepts Carol's waiting request
// from the home page; Carol's list moves demo from the offline section to the online one at
// once, without a new sign-in.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <windows.h>

namespace {

class FriendRequestProgram : public ProgramOnScreen {
protected:
    void SetUp() override
    {
        ProgramOnScreen::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartServer());
        // Alice answers at once (a bot), so Carol has one contact who is online from the start.
        Control(R"({"cmd": "ask_contact", "from": "carol", "to": "alice"})");
        m_demo.root = root + "-demo";
        std::filesystem::create_directories(m_demo.root);
        OnDemo([&] {
            StoreAccount("demo");
            StartProgram();
        });
        StoreAccount("carol");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitFor([&] { return Online("demo") && Online("carol"); }));
    }

    ~FriendRequestProgram() override
    {
        if (m_onDemo)
            SwitchPhone(m_demo);
        m_demo.device.reset();
        if (m_demo.pid > 0) {
            kill(m_demo.pid, SIGKILL);
            waitpid(m_demo.pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_demo.root, ignored);
    }

    // Runs the steps on demo's phone: the helpers drive it meanwhile.
    template <typename Steps>
    void OnDemo(Steps steps)
    {
        SwitchPhone(m_demo);
        m_onDemo = true;
        steps();
        SwitchPhone(m_demo);
        m_onDemo = false;
    }

    static void StoreAccount(const char* name)
    {
        QV_SetSettingString("connection.user", name);
        QV_SetSettingString("connection.pass", name);
        QV_API_Cleanup();
    }


    // On the current phone: Carol's request, the first row of the home page, accepted from its
    // menu; done once the server has taken the answer.
    void AcceptCarol()
    {
        ASSERT_TRUE(OpenFirstFriendRequest());
        ASSERT_TRUE(SoftKey(0));
        ASSERT_TRUE(WaitFor([&] {
            return Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD RESP"})").find(R"("accepted": "1")")
                != std::string::npos;
        }));
    }

    Phone m_demo;
    bool m_onDemo { false };
};

TEST_P(FriendRequestProgram, TheRequesterSeesTheAcceptedContactOnlineAtOnce)
{
    // Before: demo waits for acceptance, so Carol sees demo among the offline contacts, apart
    // from Alice by a section header.
    const std::vector<std::u16string> waiting { u"|", u"Alice", u"|", u"Demo User" };
    std::vector<std::u16string> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = ReadContactList()) == waiting; })) << WideToUtf8(Join(rows));

    OnDemo([&] { AcceptCarol(); });

    // After: both online contacts in one section, while Carol stays signed in.
    const std::vector<std::u16string> accepted { u"|", u"Alice", u"Demo User" };
    EXPECT_TRUE(WaitFor([&] { return (rows = ReadContactList()) == accepted; })) << WideToUtf8(Join(rows));
    Screenshot("end-to-end-friend-request-answered-" + ScreenName() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Screens, FriendRequestProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
