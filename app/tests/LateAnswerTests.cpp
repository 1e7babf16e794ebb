// Answers the messaging plug-in gives after the window or wizard that asked has gone. Each kind of
// asker in turn: one asks and goes; the answer comes and finds nobody; another of the same kind
// asks; the first one's answer, coming again, leaves it waiting, and only its own moves it on.
// The plug-in's functions are stood in for, so every answer and its timing is the test's.
#include "accounts/AddServiceWizard.h"
#include "accounts/SignUpWizard.h"
#include "chat/ChatModule.h"
#include "chat/ChatWindow.h"
#include "contacts/CreateGroupWizard.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "ProgramLoop.h"
#include "ScreenSizes.h"
#include "SignUpUser.h"
#include "WizardTestSupport.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <toolkit/Timer.h>

#include <DeviceTest.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kRegistrationId = 0x77;
constexpr int64_t kHistoryEnd = 8;

class LateAnswerTest;

struct AskerCase {
    const char* name;
    // Makes a new asker of the kind and has it send its request.
    std::function<void(LateAnswerTest&)> openAndAsk;
    // The asker goes as its user sends it away.
    std::function<void(LateAnswerTest&)> close;
    // What the user sees of the open asker of the kind: where it stands, or that none is open.
    std::function<std::string(LateAnswerTest&)> state;
};

void PrintTo(const AskerCase& asker, std::ostream* out)
{
    *out << asker.name;
}

class LateAnswerTest : public testdevice::DeviceTest, public ::testing::WithParamInterface<AskerCase> {
public:
    LateAnswerTest()
    {
        s_self = this;
        // An account is stored: no sign-up wizard comes up with the main window.
        QV_SetSettingString("connection.user", "demo");
        GetMainWindow();
        OwnedService primary(QV_GetPrimaryService());
        Register(ServiceFunctionName(kServiceCreateGroup, primary.Get()), &LateAnswerTest::TakeTextRequest);
        Register(ServiceFunctionName(kServiceTypeRegister, primary.Get()), &LateAnswerTest::TakeSignUp);
        Register(kFunctionRequestMessageHistory, &LateAnswerTest::TakeHistoryQuery);
        m_type = wizardtest::CreateTestNetwork();
        Register(ServiceFunctionName(kServiceTypeRegister, m_type), &LateAnswerTest::TakeBridgeRegister);
        Register(ServiceFunctionName(kServiceTypeRegisterFields, m_type), &LateAnswerTest::TakeBridgeFields);
        Register(ServiceFunctionName(kServiceTypeRegisterCancel, m_type), [](void*, void*) -> intptr_t { return 1; });
    }
    ~LateAnswerTest() override
    {
        testdevice::SaveScreenshotOnFailure("late-answer-");
        for (Window* asker : { static_cast<Window*>(Components().createGroupWizard),
                               static_cast<Window*>(Components().signUpWizard),
                               static_cast<Window*>(Components().addServiceWizard) })
            if (asker)
                DestroyWindow(asker->hwnd());
        if (ChatModule* module = Components().chatModule)
            while (!module->Chats().empty())
                DestroyWindow(module->Chats().begin()->second->hwnd());
        Pump();
        DeleteComponent(Components().chatModule);
        DeleteComponent(Components().mainWindow);
        Pump();
        for (const std::string& name : m_functions)
            QV_UnregisterFunction(name.c_str());
        QV_DeleteServiceType(m_type);
        m_alice.Reset();
        if (m_messaging)
            FreeLibrary(m_messaging);
        QV_API_Cleanup();
        platform_test::ResetShell();
        s_self = nullptr;
    }

    static void Pump() { PumpAsProgram(); }

    // A chat asks only while the messaging plug-in is loaded and online: a library of that name
    // stands in for it.
    void LoadMessagingStandIn()
    {
        if (m_messaging)
            return;
        const std::string folder = root + "/Program Files/Yarvo";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(APP_TEST_MODULES_DIR) + "/notaplugin.dll", folder + "/connection.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        m_messaging = LoadLibraryW(u"\\Program Files\\Yarvo\\connection.dll");
        ASSERT_NE(m_messaging, nullptr);
        ASSERT_NE(GetModuleHandleW(u"connection"), nullptr);
        QV_SetVariantLong(kVariantConnectionState, 100);
    }
    ContactHandle Alice()
    {
        if (!m_alice) {
            OwnedService primary(QV_GetPrimaryService());
            ContactData data {};
            data.size = sizeof data;
            data.mask = kContactMaskService | kContactMaskId | kContactMaskNickname;
            data.service = primary.Get();
            data.id = 1002;
            data.nickname = "Alice";
            m_alice.Reset(QV_CreateContact(&data));
        }
        return m_alice.Get();
    }
    static ChatWindow* Chat()
    {
        ChatModule* module = Components().chatModule;
        return module && module->Chats().size() == 1 ? module->Chats().begin()->second : nullptr;
    }

    // The wizard as the user opens it, its search over, on to the server's form of one field.
    void OpenAddServiceForm()
    {
        wizardtest::SetPrimaryState(100);
        AddServiceWizard* wizard = GetAddServiceWizard();
        wizard->Show();
        Pump();
        SendMessageW(TimerHost::Instance().hwnd(), WM_TIMER, wizard->Id(), 0);
        Pump();
        ASSERT_NE(wizard->TypeList(), nullptr);
        TapControl(wizard->TypeList()->hwnd(), 10);
        PressFormSoftKey(wizard->hwnd(), 0);
        OwnedDataMap field = OwnedDataMap::New();
        QV_SetDataMapString(field.Get(), "type", "s");
        QV_SetDataMapString(field.Get(), "label", "Port");
        QV_SetDataMapString(field.Get(), "default", "5222");
        OwnedDataMap body = OwnedDataMap::New();
        const std::string fieldBytes = Encoded(field.Get());
        QV_SetDataMapEntry(body.Get(), "Port", fieldBytes.data(), static_cast<int32_t>(fieldBytes.size()));
        const std::string bodyBytes = Encoded(body.Get());
        BridgeRegisterReply reply { static_cast<int64_t>(kRegistrationId), bodyBytes.c_str(),
                                    static_cast<int32_t>(bodyBytes.size()) };
        QV_EventRaise(kEventBridgeRegisterReply, &reply);
        Pump();
        ASSERT_EQ(wizard->Step(), AddServiceWizard::FormShown);
    }

    // Each request as the plug-in got it: its answer, given with the request's own context.
    std::vector<std::function<void()>> sent;
    SignUpUser signUp { [] { Pump(); } };

private:
    static std::string Encoded(DataMapHandle map)
    {
        std::string bytes(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
        QV_EncodeDataMap(map, bytes.data());
        return bytes;
    }
    void Register(const std::string& name, NamedFunctionProc procedure)
    {
        m_functions.push_back(name);
        QV_RegisterFunction(name.c_str(), procedure, this);
    }
    static intptr_t TakeTextRequest(void*, void* parameter)
    {
        const TextRequestRecord record = *static_cast<const TextRequestRecord*>(parameter);
        s_self->sent.push_back([record] {
            RequestResult result { 0, nullptr };
            record.callback(record.userData, &result);
        });
        return 1;
    }
    static intptr_t TakeSignUp(void*, void* parameter)
    {
        const RegistrationRecord record = *static_cast<const RegistrationRecord*>(parameter);
        s_self->sent.push_back([record] {
            RegistrationResult result { 0, nullptr, 0 };
            record.procedure(record.context, &result);
        });
        return 1;
    }
    static intptr_t TakeHistoryQuery(void*, void* parameter)
    {
        const HistoryQuery query = *static_cast<const HistoryQuery*>(parameter);
        s_self->sent.push_back([query] {
            RequestResult result { kHistoryEnd, nullptr };
            query.callback(query.userData, &result);
        });
        return 1;
    }
    static intptr_t TakeBridgeRegister(void*, void* parameter)
    {
        static_cast<BridgeRegistrationRecord*>(parameter)->registrationId = kRegistrationId;
        return static_cast<intptr_t>(kRegistrationId);
    }
    static intptr_t TakeBridgeFields(void*, void* parameter)
    {
        const BridgeRegistrationRecord record = *static_cast<const BridgeRegistrationRecord*>(parameter);
        s_self->sent.push_back([record] { record.procedure(record.context, nullptr); });
        return 1;
    }

    static inline LateAnswerTest* s_self = nullptr;
    FreshScreen m_screen { kScreenSizes[0] };
    std::vector<std::string> m_functions;
    ServiceTypeHandle m_type { nullptr };
    OwnedContact m_alice;
    HMODULE m_messaging { nullptr };
};

void CloseAsker(Window* window)
{
    ASSERT_NE(window, nullptr);
    DestroyWindow(window->hwnd());
    PumpAsProgram();
}

std::string HeadingOf(WizardForm* wizard)
{
    return wizard ? WideToUtf8(wizard->heading()) : "closed";
}

TEST_P(LateAnswerTest, AnAnswerAfterItsAskerWentMovesNeitherItNorTheNextOneOfItsKind)
{
    const AskerCase& asker = GetParam();
    asker.openAndAsk(*this);
    ASSERT_EQ(sent.size(), 1u);
    asker.close(*this);
    ASSERT_EQ(asker.state(*this), "closed");
    sent[0]();
    Pump();
    EXPECT_EQ(asker.state(*this), "closed") << "the answer found nobody";

    asker.openAndAsk(*this);
    ASSERT_EQ(sent.size(), 2u);
    const std::string waiting = asker.state(*this);
    sent[0]();
    Pump();
    EXPECT_EQ(asker.state(*this), waiting) << "the first asker's answer is not the second one's";
    sent[1]();
    Pump();
    EXPECT_NE(asker.state(*this), waiting) << "its own answer moves it on";
}

INSTANTIATE_TEST_SUITE_P(
    EveryAsker, LateAnswerTest,
    ::testing::Values(
        AskerCase { "ChatHistory",
                    [](LateAnswerTest& test) {
                        test.LoadMessagingStandIn();
                        GetChatModule();
                        QV_CallFunction(ChatModule::kContactChatFunction, test.Alice());
                        ChatWindow* chat = LateAnswerTest::Chat();
                        ASSERT_NE(chat, nullptr);
                        ASSERT_EQ(chat->RequestHistory(1), 1);
                        SendMessageW(chat->hwnd(), WM_TIMER, ChatWindow::kHistoryTimer, 0);
                        LateAnswerTest::Pump();
                        ASSERT_EQ(LateAnswerTest::Chat(), chat);
                        ASSERT_EQ(chat->GetHistoryState(), ChatWindow::kHistorySent);
                    },
                    [](LateAnswerTest&) { CloseAsker(LateAnswerTest::Chat()); },
                    [](LateAnswerTest&) {
                        ChatWindow* chat = LateAnswerTest::Chat();
                        return chat ? "history state " + std::to_string(chat->GetHistoryState()) + ", "
                                          + std::to_string(chat->PendingHistory()) + " pending"
                                    : std::string("closed");
                    } },
        AskerCase { "CreateGroupWizard",
                    [](LateAnswerTest&) {
                        wizardtest::SetPrimaryState(1);
                        CreateGroupWizard* wizard = GetCreateGroupWizard();
                        wizard->Show();
                        LateAnswerTest::Pump();
                        TypeIntoControl(wizard->NameEdit()->hwnd(), u"hikers");
                        PressFormSoftKey(wizard->hwnd(), 0);
                    },
                    [](LateAnswerTest&) { CloseAsker(Components().createGroupWizard); },
                    [](LateAnswerTest&) { return HeadingOf(Components().createGroupWizard); } },
        AskerCase { "SignUpWizard",
                    [](LateAnswerTest& test) { test.signUp.EnterNewAccount(u"new@example.com", u"secret"); },
                    [](LateAnswerTest&) { CloseAsker(Components().signUpWizard); },
                    [](LateAnswerTest&) {
                        SignUpWizard* wizard = Components().signUpWizard;
                        return wizard ? "step " + std::to_string(wizard->Step()) : std::string("closed");
                    } },
        AskerCase { "AddServiceWizard",
                    [](LateAnswerTest& test) {
                        test.OpenAddServiceForm();
                        PressFormSoftKey(Components().addServiceWizard->hwnd(), 0);
                    },
                    [](LateAnswerTest&) { CloseAsker(Components().addServiceWizard); },
                    [](LateAnswerTest&) {
                        AddServiceWizard* wizard = Components().addServiceWizard;
                        return wizard ? "step " + std::to_string(wizard->Step()) : std::string("closed");
                    } }),
    [](const ::testing::TestParamInfo<AskerCase>& info) { return std::string(info.param.name); });

}
