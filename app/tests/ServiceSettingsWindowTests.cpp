// The service settings window in the test's own process: which pages it shows for each service
// and state, and what each page stores and asks of the messaging plug-in, whose named functions
// are stood in for. Driven by taps, typing and the soft keys.
#include "ProgramLoop.h"
#include "ScreenSizes.h"
#include "accounts/AddServiceWizard.h"
#include "accounts/BlockedContactsPage.h"
#include "accounts/BlockedContactItem.h"
#include "accounts/BridgeAccountPage.h"
#include "accounts/IdentityPage.h"
#include "accounts/MyLocationPage.h"
#include "accounts/ProfileEditPage.h"
#include "accounts/RegisterPage.h"
#include "accounts/ServiceCheckItem.h"
#include "accounts/ServiceMenu.h"
#include "accounts/ServiceSettingsWindow.h"
#include "accounts/SignInPage.h"
#include "accounts/SignUpWizard.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/DibSurface.h>
#include <common/Image.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace {

WideString Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

WideString TextOf(HWND window)
{
    WCHAR text[256] {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::string Setting(const char* name)
{
    char text[129] {};
    QV_GetSettingString(name, "", text, sizeof text);
    return text;
}

std::string EncryptedSetting(const char* name)
{
    char text[129] {};
    QV_GetEncryptedSettingString(name, "", text, sizeof text);
    return text;
}

class ServiceSettingsWindowTest : public testdevice::DeviceTest {
protected:
    ServiceSettingsWindowTest()
    {
        s_self = this;
        QV_SetSettingString(kSettingUserName, "demo");
        GetMainWindow();
        primary.Reset(QV_GetPrimaryService());
        Stand(kServiceSetPresenceStatus, primary.Get(), &ServiceSettingsWindowTest::OnPresence);
        Stand(kServiceGetBlockedContacts, primary.Get(), &ServiceSettingsWindowTest::OnBlockedContacts);
        Stand(kServiceGetContactHandle, primary.Get(), &ServiceSettingsWindowTest::OnContactHandle);
        Stand(kServiceSetIgnore, primary.Get(), &ServiceSettingsWindowTest::OnIgnore);
        Stand(kServiceSetIdentity, primary.Get(), &ServiceSettingsWindowTest::OnIdentity);
        Stand(kServiceSetAvatar, primary.Get(), &ServiceSettingsWindowTest::OnAvatar);
    }
    ~ServiceSettingsWindowTest() override
    {
        testdevice::SaveScreenshotOnFailure("service-settings-");
        if (ServiceSettingsWindow* window = Components().serviceSettingsWindow)
            DestroyWindow(window->hwnd());
        if (SignUpWizard* wizard = Components().signUpWizard)
            DestroyWindow(wizard->hwnd());
        if (AddServiceWizard* wizard = Components().addServiceWizard)
            DestroyWindow(wizard->hwnd());
        Pump();
        for (const std::string& name : m_functions)
            QV_UnregisterFunction(name.c_str());
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        bridge.Reset();
        primary.Reset();
        for (ServiceTypeHandle type : m_types)
            QV_DeleteServiceType(type);
        DeleteComponent(Components().mainWindow);
        Pump();
        QV_API_Cleanup();
        platform_test::ResetShell();
        s_self = nullptr;
    }

    static void Pump() { PumpAsProgram(); }
    static ServiceSettingsWindow* Window() { return Components().serviceSettingsWindow; }

    void Stand(const char* pattern, ServiceHandle service, NamedFunctionProc procedure)
    {
        m_functions.push_back(ServiceFunctionName(pattern, service));
        QV_RegisterFunction(m_functions.back().c_str(), procedure, service);
    }
    static void SetState(ServiceHandle service, int32_t presence, int32_t state)
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskAutoConnect | kServiceMaskState;
        data.autoConnect = presence;
        data.state = state;
        QV_SetServiceData(service, &data);
    }
    // A bridged service on a network of that type number.
    ServiceHandle AddBridge(int32_t typeNumber, const char* user, const char* password)
    {
        ServiceTypeData type {};
        type.size = sizeof type;
        type.mask = kServiceTypeMaskCode | kServiceTypeMaskDescription;
        type.code = "testnet";
        type.description = "Test network";
        type.typeNumber = typeNumber;
        m_types.push_back(QV_CreateServiceType(&type));
        m_type = m_types.back();
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskType | kServiceMaskUserName | kServiceMaskPassword;
        data.type = m_type;
        data.userName = user;
        data.password = password;
        bridge.Reset(QV_CreateService(&data));
        Stand(kServiceTypeUpdate, bridge.Get(), &ServiceSettingsWindowTest::OnUpdate);
        Stand(kServiceSetIdentity, bridge.Get(), &ServiceSettingsWindowTest::OnIdentity);
        Stand(kServiceSetAvatar, bridge.Get(), &ServiceSettingsWindowTest::OnAvatar);
        Stand(kServiceTypeRegister, m_type, &ServiceSettingsWindowTest::OnRegister);
        return bridge.Get();
    }
    ServiceSettingsWindow* Open(ServiceHandle service, int32_t presence = 1)
    {
        ServiceSettingsWindow* window = GetServiceSettingsWindow();
        window->SetService(service, presence);
        window->Show();
        Pump();
        return window;
    }
    static std::vector<WideString> Tabs()
    {
        std::vector<WideString> titles;
        for (const auto& page : Window()->Pages())
            titles.push_back(Phrase(page->GetTitleKey()));
        return titles;
    }
    template <class Page>
    static Page& PageAt(size_t index)
    {
        auto* page = dynamic_cast<Page*>(Window()->Pages().at(index).Get());
        if (!page)
            throw std::runtime_error("no such page on tab " + std::to_string(index));
        return *page;
    }
    void Tap(HWND control) { TapControl(control); }
    void Type(HWND field, const char16_t* text) { TypeIntoControl(field, text); }
    void Ok() { PressFormSoftKey(Window() ? Window()->hwnd() : nullptr, 0); }
    void SelectTab(int index) { SelectFormTab(*Window(), index); }
    void SaveScreen(const std::string& name) { SaveGalleryPicture(name); }

    OwnedService primary;
    OwnedService bridge;
    std::vector<int32_t> presences;
    std::vector<uint64_t> blocked;
    std::vector<ContactHandle> contacts;
    std::vector<BlockRecord> ignores;
    std::vector<std::pair<ServiceHandle, std::pair<std::string, std::string>>> identities;
    std::vector<std::map<std::string, std::string>> updates;
    int registers { 0 };
    std::vector<std::pair<ServiceHandle, std::string>> avatars;
    MessageBoxAnswerer answerer;
    std::vector<MessageBoxAnswerer::Box>& boxes { answerer.boxes };
    int& boxAnswer { answerer.answer };

private:
    static intptr_t OnPresence(void*, void* parameter)
    {
        s_self->presences.push_back(*static_cast<int32_t*>(parameter));
        return 1;
    }
    static intptr_t OnBlockedContacts(void*, void* parameter)
    {
        auto* list = static_cast<BlockedList*>(parameter);
        if (!list->ids || list->count != s_self->blocked.size()) {
            list->count = static_cast<uint32_t>(s_self->blocked.size());
            return 1;
        }
        std::copy(s_self->blocked.begin(), s_self->blocked.end(), list->ids);
        return 1;
    }
    static intptr_t OnContactHandle(void*, void* parameter)
    {
        auto* query = static_cast<ContactHandleQuery*>(parameter);
        EXPECT_EQ(query->create, 0);
        for (ContactHandle contact : s_self->contacts) {
            ContactData data {};
            data.size = sizeof data;
            QV_GetContactData(contact, &data);
            if (data.id == static_cast<int64_t>(query->id))
                query->contact = QV_DuplicateContactHandle(contact);
        }
        return 1;
    }
    static intptr_t OnIgnore(void*, void* parameter)
    {
        s_self->ignores.push_back(*static_cast<BlockRecord*>(parameter));
        return 1;
    }
    static intptr_t OnIdentity(void* service, void* parameter)
    {
        const auto* record = static_cast<IdentityRecord*>(parameter);
        s_self->identities.push_back({ static_cast<ServiceHandle>(service), { record->nickname, record->statusMessage } });
        return 1;
    }
    static intptr_t OnUpdate(void*, void* parameter)
    {
        std::map<std::string, std::string> entries;
        OwnedDataMap view(QV_DuplicateDataMapHandle(static_cast<DataMapHandle>(parameter)));
        view.ForEach([&](const char* key, std::string_view value) { entries[key] = std::string(value); });
        s_self->updates.push_back(entries);
        return 1;
    }
    static intptr_t OnAvatar(void* service, void* parameter)
    {
        const auto* bytes = static_cast<const PacketBytes*>(parameter);
        s_self->avatars.push_back({ static_cast<ServiceHandle>(service),
                                    std::string(static_cast<const char*>(bytes->bytes), bytes->length) });
        return 1;
    }
    static intptr_t OnRegister(void*, void* parameter)
    {
        static_cast<BridgeRegistrationRecord*>(parameter)->registrationId = 9;
        ++s_self->registers;
        return 9;
    }

    static inline ServiceSettingsWindowTest* s_self = nullptr;
    std::vector<std::string> m_functions;
    ServiceTypeHandle m_type { nullptr };
    std::vector<ServiceTypeHandle> m_types;
};

TEST_F(ServiceSettingsWindowTest, PagesFollowTheServiceAndWhetherItIsInEffect)
{
    AddBridge(1, "jo@testnet", "pw");
    struct Case {
        const char* what;
        bool ofBridge;
        int32_t state;
        std::vector<const char*> tabs;
        std::vector<std::type_index> pages;
    };
    const Case cases[] = {
        { "primary signed in", false, 100, { "identity", "about me", "my location", "blocked contacts" },
          { typeid(IdentityPage), typeid(ProfileEditPage), typeid(MyLocationPage), typeid(BlockedContactsPage) } },
        { "bridge signed in", true, 100, { "identity" }, { typeid(IdentityPage) } },
        { "primary signed out", false, 0, { "login", "register" }, { typeid(SignInPage), typeid(RegisterPage) } },
        { "bridge signed out", true, 0, { "login" }, { typeid(BridgeAccountPage) } },
    };
    // One window throughout: each service replaces the pages of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceHandle service = c.ofBridge ? bridge.Get() : primary.Get();
        SetState(service, 1, c.state);
        ServiceSettingsWindow* window = Open(service);
        EXPECT_EQ(Window(), window);
        EXPECT_EQ(TextOf(window->hwnd()), Phrase("edit service"));
        std::vector<WideString> want;
        for (const char* tab : c.tabs)
            want.push_back(Phrase(tab));
        EXPECT_EQ(Tabs(), want);
        std::vector<std::type_index> pages;
        for (const auto& page : window->Pages())
            pages.emplace_back(typeid(*page.Get()));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(window->Strip().Tabs().size(), want.size());
        EXPECT_EQ(window->Heading(), Phrase(c.state ? "nickname and status" : "account details"))
            << "the first tab is shown";
        EXPECT_EQ(window->Service(), service);
    }
    // Closed, the next request builds a window without pages.
    DestroyWindow(Window()->hwnd());
    Pump();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(GetServiceSettingsWindow()->Pages().empty());
}

TEST_F(ServiceSettingsWindowTest, SigningInWithTheSavedPasswordSignsInAsTheChosenPresence)
{
    // A digest saved by an earlier sign-in; no password in the clear.
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskUserName | kServiceMaskPassword;
    record.userName = "demo";
    record.password = "demo";
    QV_SetServiceData(primary.Get(), &record);
    QV_SetEncryptedSettingString(kSettingPasswordDigest, record.passwordDigest);
    const std::string digest = record.passwordDigest;
    SetState(primary.Get(), 0, 0);
    Open(primary.Get(), 5);
    SignInPage& page = PageAt<SignInPage>(0);
    EXPECT_EQ(Window()->Heading(), Phrase("account details"));
    EXPECT_EQ(TextOf(page.EmailEdit().hwnd()), u"demo");
    EXPECT_EQ(TextOf(page.PasswordEdit().hwnd()), u"");
    EXPECT_EQ(page.PasswordEdit().CueText(), u"<" + Phrase("saved password") + u">");
    EXPECT_TRUE(page.RememberMe().IsChecked());
    EXPECT_TRUE(page.SavePassword().IsChecked());
    EXPECT_TRUE(page.AutoSignIn().IsChecked());
    // The presence asked for is offered: 5 is "busy".
    EXPECT_EQ(SendMessageW(page.PresenceChooser().hwnd(), CB_GETCURSEL, 0, 0), 1);
    SaveScreen("service-settings-sign-in-240x320");
    Ok();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(presences, std::vector<int32_t> { 5 });
    EXPECT_EQ(EncryptedSetting(kSettingPasswordDigest), digest);
    EXPECT_EQ(Setting(kSettingUserName), "demo");
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ServiceSettingsWindowTest, ADifferentAddressNeedsItsPasswordAndForgetsThePreviousUser)
{
    QV_SetEncryptedSettingString(kSettingPasswordDigest, "fe01ce2a7fbac8fafaed7c982a04e229");
    SetState(primary.Get(), 0, 0);
    Open(primary.Get());
    SignInPage& page = PageAt<SignInPage>(0);
    Type(page.EmailEdit().hwnd(), u"x");
    EXPECT_TRUE(page.PasswordEdit().CueText().empty());
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("must enter user and password"));
    EXPECT_TRUE(presences.empty());
    ASSERT_NE(Window(), nullptr);
    Type(page.PasswordEdit().hwnd(), u"secret");
    // Not remembered: the address and the digest are not kept, and the other boxes grey at once.
    Tap(page.RememberMe().hwnd());
    EXPECT_FALSE(page.SavePassword().IsEnabled());
    EXPECT_FALSE(page.AutoSignIn().IsEnabled());
    Ok();
    EXPECT_EQ(presences, std::vector<int32_t> { 1 });
    ServiceData record {};
    record.size = sizeof record;
    QV_GetServiceData(primary.Get(), &record);
    EXPECT_STREQ(record.userName, "demox");
    EXPECT_STREQ(record.password, "secret");
    EXPECT_EQ(Setting(kSettingUserName), "");
    EXPECT_EQ(EncryptedSetting(kSettingPasswordDigest), "");
}

TEST_F(ServiceSettingsWindowTest, ForgottenPasswordOpensTheWebPageForTheTypedAddress)
{
    SetState(primary.Get(), 0, 0);
    Open(primary.Get());
    SignInPage& page = PageAt<SignInPage>(0);
    struct Case {
        const char16_t* address;
        const char16_t* ending;
    };
    const Case cases[] = { { u"ann@example.com", u"/mob/new-pass/?email=ann@example.com" }, { u"", u"/mob/new-pass/" } };
    for (const Case& c : cases) {
        SetWindowTextW(page.EmailEdit().hwnd(), c.address);
        const size_t before = platform_test::ShellExecutions().size();
        Tap(page.ResetPasswordButton().hwnd());
        const std::vector<platform_test::ShellExecution> runs = platform_test::ShellExecutions();
        ASSERT_EQ(runs.size(), before + 1) << WideToUtf8(c.address);
        EXPECT_EQ(runs.back().verb, u"open");
        const std::u16string& url = runs.back().file;
        EXPECT_EQ(url.rfind(u"http://", 0), 0u) << WideToUtf8(url);
        const std::u16string ending = c.ending;
        ASSERT_GE(url.size(), ending.size());
        EXPECT_EQ(url.substr(url.size() - ending.size()), ending) << WideToUtf8(url);
    }
    // Nothing was signed in on the way.
    EXPECT_TRUE(presences.empty());
}

TEST_F(ServiceSettingsWindowTest, OkOnTheRegisterTabOpensTheSignUpWizardInsteadOfSigningIn)
{
    SetState(primary.Get(), 0, 0);
    Open(primary.Get());
    SelectTab(1);
    EXPECT_EQ(Window()->Heading(), Phrase("create account"));
    Ok();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(presences.empty());
    ASSERT_NE(Components().signUpWizard, nullptr);
    EXPECT_EQ(Components().signUpWizard->Step(), SignUpWizard::CreateAccount);
    EXPECT_TRUE(IsWindowVisible(Components().signUpWizard->hwnd()));
}

TEST_F(ServiceSettingsWindowTest, BridgeAccountSendsOnlyWhatChanged)
{
    struct Case {
        int32_t typeNumber;
        bool server, port, accountEnabled;
    };
    const Case cases[] = { { 6, true, true, true }, { 13, true, true, true }, { 12, true, false, false }, { 1, false, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeNumber);
        AddBridge(c.typeNumber, "jo@testnet", "old");
        SetState(bridge.Get(), 0, 0);
        Open(bridge.Get());
        BridgeAccountPage& page = PageAt<BridgeAccountPage>(0);
        EXPECT_EQ(page.UsesServer(), c.server);
        EXPECT_EQ(page.UsesPort(), c.port);
        EXPECT_EQ(IsWindowVisible(page.ServerEdit().hwnd()) != 0, c.server);
        EXPECT_EQ(IsWindowVisible(page.PortEdit().hwnd()) != 0, c.port);
        EXPECT_EQ(IsWindowEnabled(page.UsernameEdit().hwnd()) != 0, c.accountEnabled);
        EXPECT_EQ(TextOf(page.UsernameEdit().hwnd()), u"jo@testnet");
        if (c.typeNumber == 6)
            SaveScreen("service-settings-bridge-account-240x320");
        DestroyWindow(Window()->hwnd());
        Pump();
    }
    // Nothing changed: nothing sent. Only the password changed: the password alone.
    Open(bridge.Get());
    Ok();
    EXPECT_TRUE(updates.empty());
    Open(bridge.Get());
    BridgeAccountPage& page = PageAt<BridgeAccountPage>(0);
    SetWindowTextW(page.PasswordEdit().hwnd(), u"new");
    SetWindowTextW(page.PortEdit().hwnd(), u"abc");
    Ok();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (std::map<std::string, std::string> { { "Password", "new" } }));
    // A new user name asks first; "no" keeps the window and sends nothing.
    Open(bridge.Get());
    SetWindowTextW(PageAt<BridgeAccountPage>(0).UsernameEdit().hwnd(), u"ann@testnet");
    boxAnswer = IDNO;
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("confirm bridge username change"));
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_NE(Window(), nullptr);
}

// The network's server and port belong to the service: a change of either alone is stored in the
// service's own map and still asks the bridge to update, with no account field in the update.
TEST_F(ServiceSettingsWindowTest, BridgeServerAndPortAreKeptInTheServiceAndAChangeOfThemIsAnnounced)
{
    AddBridge(6, "jo@testnet", "old");
    SetState(bridge.Get(), 0, 0);
    ServiceData record {};
    record.size = sizeof record;
    QV_GetServiceData(bridge.Get(), &record);
    ASSERT_NE(record.data, nullptr);
    struct Case {
        const char16_t* server;
        const char16_t* port;
        const char* storedServer;
        int32_t storedPort;
        bool announced;
    };
    const Case cases[] = {
        { u"chat.example", u"5222", "chat.example", 5222, false },
        { u"chat.example", u"5223", "chat.example", 5223, true },
        { u"im.example", u"5222", "im.example", 5222, true },
        { u"im.example", u"443", "im.example", 443, true },
        // Not a port: the stored one stays, and a number that starts the text is not taken.
        { u"chat.example", u"80x", "chat.example", 5222, false },
        { u"chat.example", u"0", "chat.example", 5222, false },
        { u"chat.example", u"70000", "chat.example", 5222, false },
        { u"chat.example", u"-80", "chat.example", 5222, false },
        // Emptied fields clear nothing.
        { u"", u"", "chat.example", 5222, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.server) + ":" + WideToUtf8(c.port));
        QV_SetDataMapString(record.data, "Server", "chat.example");
        QV_SetDataMapInt(record.data, "Port", 5222);
        updates.clear();
        Open(bridge.Get());
        BridgeAccountPage& page = PageAt<BridgeAccountPage>(0);
        EXPECT_EQ(TextOf(page.ServerEdit().hwnd()), u"chat.example");
        EXPECT_EQ(TextOf(page.PortEdit().hwnd()), u"5222");
        SetWindowTextW(page.ServerEdit().hwnd(), c.server);
        SetWindowTextW(page.PortEdit().hwnd(), c.port);
        Ok();
        EXPECT_EQ(Window(), nullptr);
        const char* server = QV_GetDataMapString(record.data, "server");
        EXPECT_STREQ(server ? server : "", c.storedServer);
        EXPECT_EQ(QV_GetDataMapInt(record.data, "port"), c.storedPort);
        ASSERT_EQ(updates.size(), c.announced ? 1u : 0u);
        if (c.announced) {
            EXPECT_TRUE(updates[0].empty()) << "the server and port are not the bridge's account fields";
        }
    }
}

// The extended data (outlines of nickname and status) belong to the old account: "yes" to the new
// user name deletes them before the update goes.
TEST_F(ServiceSettingsWindowTest, ANewBridgeUserNameConfirmedDeletesTheExtendedDataAndApplies)
{
    AddBridge(1, "jo@testnet", "old");
    SetState(bridge.Get(), 0, 0);
    // The bridge's number on the server, under which its extended data is kept in the profile.
    auto bridgeId = [](void* service, void* parameter) -> intptr_t {
        auto* record = static_cast<BridgeIdRecord*>(parameter);
        record->bridgeId = record->service == service ? 7 : 0;
        return 1;
    };
    QV_RegisterFunction(kFunctionServiceHandleToBridgeId, bridgeId, bridge.Get());
    ExtendedServiceData outlines {};
    outlines.size = sizeof outlines;
    outlines.nicknameOutline = "Jo";
    outlines.statusOutline = "at {place}";
    QV_SetExtendedServiceData(bridge.Get(), &outlines);
    auto storedMask = [&] {
        ExtendedServiceData stored {};
        stored.size = sizeof stored;
        QV_GetExtendedServiceData(bridge.Get(), &stored);
        return stored.mask;
    };
    ASSERT_EQ(storedMask(), kExtendedMaskNicknameOutline | kExtendedMaskStatusOutline);

    struct Case {
        int answer;
        uint32_t maskAfter;
        size_t updatesAfter;
        bool windowOpen;
    };
    const Case cases[] = {
        { IDNO, kExtendedMaskNicknameOutline | kExtendedMaskStatusOutline, 0, true },
        { IDYES, 0, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Open(bridge.Get());
        SetWindowTextW(PageAt<BridgeAccountPage>(0).UsernameEdit().hwnd(), u"ann@testnet");
        boxAnswer = c.answer;
        boxes.clear();
        Ok();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Phrase("confirm bridge username change"));
        EXPECT_EQ(storedMask(), c.maskAfter);
        ASSERT_EQ(updates.size(), c.updatesAfter);
        EXPECT_EQ(Window() != nullptr, c.windowOpen);
        if (Window())
            DestroyWindow(Window()->hwnd());
        Pump();
    }
    EXPECT_EQ(updates[0], (std::map<std::string, std::string> { { "Username", "ann@testnet" } }));
    QV_UnregisterFunction(kFunctionServiceHandleToBridgeId);
}

TEST_F(ServiceSettingsWindowTest, BlockListShowsNamesOrNumbersAndFollowsTheServer)
{
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskId | kContactMaskNickname;
    data.id = 42;
    data.nickname = "Ann";
    data.service = primary.Get();
    data.mask |= kContactMaskService;
    contacts.push_back(QV_CreateContact(&data));
    blocked = { 42, 77 };
    SetState(primary.Get(), 1, 100);
    Open(primary.Get());
    SelectTab(3);
    BlockedContactsPage& page = PageAt<BlockedContactsPage>(3);
    EXPECT_EQ(Window()->Heading(), Phrase("block list"));
    auto labels = [&] {
        std::vector<std::u16string> out;
        for (const auto& row : page.BlockedList().GetRows())
            out.push_back(static_cast<BlockedContactItem*>(row.Get())->Text());
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::u16string> { u"Ann", u"77" }));
    SaveScreen("service-settings-blocked-240x320");
    // The row follows the contact's names.
    QV_SetCustomNicknameForContact(contacts[0], "Annie");
    Pump();
    EXPECT_EQ(labels()[0], u"Annie");
    // Unblocking asks the server; the row goes when the server's list comes back without it.
    static_cast<BlockedContactItem*>(page.BlockedList().GetRows()[1].Get())->Execute(BlockedContactItem::Unblock);
    ASSERT_EQ(ignores.size(), 1u);
    EXPECT_EQ(ignores[0].contactId, 77u);
    EXPECT_EQ(ignores[0].kinds, 1);
    EXPECT_EQ(ignores[0].remove, 1);
    EXPECT_EQ(labels().size(), 2u);
    blocked = { 42 };
    QV_EventRaise(kEventBlockedChanged, nullptr);
    EXPECT_EQ(labels(), (std::vector<std::u16string> { u"Annie" }));
    // Nothing to apply: "ok" closes.
    Ok();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ServiceSettingsWindowTest, IdentityGoesToTheCheckedSignedInServices)
{
    AddBridge(1, "jo@testnet", "pw");
    ServiceData account {};
    account.size = sizeof account;
    account.mask = kServiceMaskUserName;
    account.userName = "demo";
    QV_SetServiceData(primary.Get(), &account);
    SetState(primary.Get(), 1, 100);
    SetState(bridge.Get(), 1, 100);
    Open(primary.Get());
    IdentityPage& page = PageAt<IdentityPage>(0);
    ASSERT_EQ(page.ServiceList().GetRows().size(), 2u);
    auto* own = static_cast<ServiceCheckItem*>(page.ServiceList().GetRows()[0].Get());
    auto* other = static_cast<ServiceCheckItem*>(page.ServiceList().GetRows()[1].Get());
    EXPECT_EQ(own->Text(), Phrase("application name") + u" - demo");
    EXPECT_EQ(other->Text(), u"testnet - jo@testnet");
    EXPECT_EQ(own->Chosen(), primary.Get());
    EXPECT_EQ(other->Chosen(), nullptr);
    Type(page.NicknameEdit().hwnd(), u"Demo");
    Type(page.StatusEdit().hwnd(), std::u16string(60, u's').c_str());
    EXPECT_EQ(TextOf(page.StatusEdit().hwnd()).size(), 50u);
    SaveScreen("service-settings-identity-240x320");
    other->Toggle();
    // A service that signs out cannot be chosen, and is left out even though it was checked.
    SetState(bridge.Get(), 0, 0);
    EXPECT_FALSE(other->isEnabled);
    EXPECT_EQ(other->Chosen(), nullptr);
    SetState(bridge.Get(), 1, 100);
    Ok();
    ASSERT_EQ(identities.size(), 2u);
    EXPECT_EQ(identities[0].first, primary.Get());
    EXPECT_EQ(identities[1].first, bridge.Get());
    EXPECT_EQ(identities[0].second.first, "Demo");
    EXPECT_EQ(identities[0].second.second, std::string(50, 's'));
}

// Offers autotext keys as a module does when the identity page asks: a description and a key
// an entry, while it lives.
class AutotextOffer {
public:
    explicit AutotextOffer(std::vector<std::pair<std::string, std::string>> entries)
        : m_entries(std::move(entries))
        , m_subscription(QV_EventSubscribe(&AutotextOffer::OnFields, kEventAutoTextFields, this, 0))
    {
    }
    ~AutotextOffer() { QV_EventUnsubscribe(m_subscription); }

private:
    static intptr_t OnFields(void* context, void* parameter)
    {
        auto* fields = static_cast<AutotextFields*>(parameter);
        for (const auto& [description, key] : static_cast<AutotextOffer*>(context)->m_entries) {
            fields->description[fields->count] = description.c_str();
            fields->key[fields->count] = key.c_str();
            ++fields->count;
        }
        return 0;
    }

    std::vector<std::pair<std::string, std::string>> m_entries;
    Subscription* m_subscription;
};

std::vector<WideString> Entries(ComboBox& chooser)
{
    std::vector<WideString> entries;
    const int count = static_cast<int>(SendMessageW(chooser.hwnd(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        WCHAR text[128] {};
        SendMessageW(chooser.hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

RECT ScreenRect(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}

TEST_F(ServiceSettingsWindowTest, TheAutotextChooserIsARowOnlyWhenSomeModuleOffersKeys)
{
    SetState(primary.Get(), 1, 100);
    Open(primary.Get());
    IdentityPage* page = &PageAt<IdentityPage>(0);
    EXPECT_FALSE(IsWindowVisible(page->AutotextChooser().hwnd()));
    EXPECT_TRUE(Entries(page->AutotextChooser()).empty());
    const LONG bare = ScreenRect(page->ApplyLabel().hwnd()).top - ScreenRect(page->StatusEdit().hwnd()).bottom;
    DestroyWindow(Window()->hwnd());
    Pump();

    AutotextOffer offer({ { "My place", "[place]" }, { "Weather \xE2\x98\x80", "[wx]" } });
    ServiceData account {};
    account.size = sizeof account;
    account.mask = kServiceMaskUserName | kServiceMaskNickname | kServiceMaskStatusMessage;
    account.userName = "demo";
    account.nickname = "Demo";
    account.statusMessage = "Out and about";
    QV_SetServiceData(primary.Get(), &account);
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        DeleteComponent(Components().mainWindow);
        Pump();
        FreshScreen screen(size);
        GetMainWindow();
        Open(primary.Get());
        page = &PageAt<IdentityPage>(0);
        ComboBox& chooser = page->AutotextChooser();
        EXPECT_TRUE(IsWindowVisible(chooser.hwnd()));
        EXPECT_EQ(Entries(chooser), (std::vector<WideString> { Phrase("insert autotext"), u"My place", u"Weather \u2600" }));
        EXPECT_EQ(chooser.GetSelection(), 0);
        // Its own row between the status and the services.
        const RECT status = ScreenRect(page->StatusEdit().hwnd());
        const RECT row = ScreenRect(chooser.hwnd());
        const RECT apply = ScreenRect(page->ApplyLabel().hwnd());
        EXPECT_GT(row.top, status.bottom);
        EXPECT_LT(row.bottom, apply.top);
        if (size.width == kScreenSizes[0].width) {
            EXPECT_GE(apply.top - status.bottom, bare + (row.bottom - row.top));
        }
        SaveScreen("service-settings-identity-autotext-" + size.Name());
        SendMessageW(chooser.hwnd(), CB_SHOWDROPDOWN, TRUE, 0);
        Pump();
        SaveScreen("service-settings-identity-autotext-list-" + size.Name());
        SendMessageW(chooser.hwnd(), CB_SHOWDROPDOWN, FALSE, 0);
        DestroyWindow(Window()->hwnd());
        Pump();
        DeleteComponent(Components().mainWindow);
        Pump();
    }
}

TEST_F(ServiceSettingsWindowTest, AChosenAutotextKeyGoesIntoTheStatusAsThePhoneEditsText)
{
    AutotextOffer offer({ { "My place", "[place]" }, { "Weather", "[wx]" } });
    SetState(primary.Get(), 1, 100);
    struct Case {
        const char16_t* platform;
        const char16_t* status;
        int selectionStart, selectionEnd;
        int entry;
        const char16_t* want;
    };
    const Case cases[] = {
        // A touch phone puts the key over the selection, or at the caret.
        { u"PocketPC", u"At home now", 3, 7, 1, u"At [place] now" },
        { u"PocketPC", u"now", 0, 0, 2, u"[wx]now" },
        // A keypad phone appends it, whatever is selected.
        { u"SmartPhone", u"At home now", 3, 7, 1, u"At home now[place]" },
        // The prompt entry inserts nothing.
        { u"SmartPhone", u"Out", 0, 0, 0, u"Out" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::u16string(c.platform) + u" " + c.want));
        testdevice::ScreenScope phone(240, 320, 96, c.platform);
        Open(primary.Get());
        IdentityPage& page = PageAt<IdentityPage>(0);
        const HWND status = page.StatusEdit().hwnd();
        SetWindowTextW(status, c.status);
        SendMessageW(status, EM_SETSEL, static_cast<WPARAM>(c.selectionStart), c.selectionEnd);
        const HWND chooser = page.AutotextChooser().hwnd();
        if (std::u16string_view(c.platform) == u"PocketPC") {
            // The stylus drops the list and taps the entry.
            const RECT field = ScreenRect(chooser);
            PlatformTest_Tap(field.left + 5, field.top + 5);
            Pump();
            ASSERT_TRUE(SendMessageW(chooser, CB_GETDROPPEDSTATE, 0, 0));
            const int row = static_cast<int>(SendMessageW(chooser, CB_GETITEMHEIGHT, 0, 0));
            PlatformTest_AdvanceInputClock(1000);
            PlatformTest_Tap(field.left + 10, field.bottom + 1 + row * c.entry + row / 2);
        } else {
            // The keys open the list, move down to the entry and take it.
            SetFocus(chooser);
            PlatformTest_KeyPress(VK_RETURN);
            for (int i = 0; i < c.entry; ++i)
                PlatformTest_KeyPress(VK_DOWN);
            PlatformTest_KeyPress(VK_RETURN);
        }
        Pump();
        EXPECT_FALSE(SendMessageW(chooser, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(TextOf(status), c.want);
        EXPECT_EQ(page.AutotextChooser().GetSelection(), 0) << "back to the prompt";
        // The key is sent as typed: the messaging plug-in expands it.
        identities.clear();
        Ok();
        ASSERT_EQ(identities.size(), 1u);
        EXPECT_EQ(identities[0].second.second, WideToUtf8(c.want));
        EXPECT_EQ(Window(), nullptr);
    }
}

TEST_F(ServiceSettingsWindowTest, APremiumAccountSendsANewAvatarInEachServicesFormat)
{
    AddBridge(1, "jo@testnet", "pw");
    SetState(primary.Get(), 1, 100);
    SetState(bridge.Get(), 1, 100);
    // Without the premium privileges there is no picture to change.
    Open(primary.Get());
    EXPECT_EQ(PageAt<IdentityPage>(0).AvatarPicture(), nullptr);
    DestroyWindow(Window()->hwnd());
    Pump();
    QV_SetVariantLong(kVariantPrivileges, 0x800 | 0x100000);
    Open(primary.Get());
    IdentityPage& page = PageAt<IdentityPage>(0);
    ASSERT_NE(page.AvatarPicture(), nullptr);
    // A large picture chosen by the user; the bridge, whose network takes no avatars, is checked too.
    DibSurface surface(400, 300);
    page.AvatarPicture()->SetImage(Image::FromBitmap(surface.Bitmap()));
    page.AvatarPicture()->SetChanged(true);
    Pump();
    SaveScreen("service-settings-identity-avatar-240x320");
    static_cast<ServiceCheckItem*>(page.ServiceList().GetRows()[1].Get())->Toggle();
    Ok();
    EXPECT_EQ(identities.size(), 2u);
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].first, primary.Get());
    const std::string& jpeg = avatars[0].second;
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[1]), 0xD8);
    Image sent(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
    UINT width = 0, height = 0;
    ASSERT_TRUE(sent.Size(width, height));
    EXPECT_EQ(std::max(width, height), 150u);
}

TEST_F(ServiceSettingsWindowTest, TheServiceMenuOpensTheSettingsOrRerunsABridgesRegistration)
{
    SetState(primary.Get(), 0, 0);
    ServiceMenu menu(primary.Get(), false);
    HMENU popup = menu.Build();
    const int count = GetMenuItemCount(popup);
    const UINT edit = GetMenuItemID(popup, count - 1);
    DestroyMenu(popup);
    EXPECT_TRUE(menu.Execute(edit));
    Pump();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Tabs(), (std::vector<WideString> { Phrase("login"), Phrase("register") }));
    DestroyWindow(Window()->hwnd());
    Pump();

    SetState(primary.Get(), 1, 100);
    AddBridge(1, "jo@testnet", "pw");
    SetState(bridge.Get(), 0, 0);
    ServiceMenu bridgeMenu(bridge.Get(), false);
    popup = bridgeMenu.Build();
    const UINT bridgeEdit = GetMenuItemID(popup, GetMenuItemCount(popup) - 2);
    DestroyMenu(popup);
    EXPECT_TRUE(bridgeMenu.Execute(bridgeEdit));
    Pump();
    EXPECT_EQ(Window(), nullptr);
    ASSERT_NE(Components().addServiceWizard, nullptr);
    EXPECT_EQ(registers, 1);
}

}
