// The add-service wizard in the test's own process: a network the library knows, the plug-in's
// registration functions stood in for, and the server's form raised as the plug-in raises it, so
// that every form, answer and its timing is the test's to choose. Driven by taps, typing and the
// soft keys.
#include "ProgramLoop.h"
#include "ScreenSizes.h"
#include "WizardTestSupport.h"
#include "accounts/AddServiceWizard.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <toolkit/CheckBox.h>
#include <toolkit/ComboBox.h>
#include <toolkit/RadioButton.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Field = std::map<std::string, std::string>;
using Form = std::vector<std::pair<std::string, Field>>;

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

std::string Encoded(DataMapHandle map)
{
    std::string bytes(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, bytes.data());
    return bytes;
}

// The server's description of a form: each field's name and its keys, in the body's order.
std::string FormBody(const Form& form)
{
    OwnedDataMap body = OwnedDataMap::New();
    for (const auto& [name, keys] : form) {
        OwnedDataMap field = OwnedDataMap::New();
        for (const auto& [key, value] : keys)
            QV_SetDataMapString(field.Get(), key.c_str(), value.c_str());
        const std::string bytes = Encoded(field.Get());
        QV_SetDataMapEntry(body.Get(), name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    return Encoded(body.Get());
}

std::map<std::string, std::string> Entries(DataMapHandle map)
{
    std::map<std::string, std::string> entries;
    OwnedDataMap view(QV_DuplicateDataMapHandle(map));
    view.ForEach([&](const char* key, std::string_view value) { entries[key] = std::string(value); });
    return entries;
}

// What the plug-in was asked.
struct Calls {
    int registers { 0 };
    std::vector<uint64_t> cancels;
    std::vector<BridgeRegistrationRecord> fieldRecords;
    std::vector<std::map<std::string, std::string>> fieldValues;
    std::vector<std::map<std::string, std::string>> updates;
};

constexpr uint64_t kRegistrationId = 0x1234;

class AddServiceWizardTest : public testdevice::DeviceTest {
protected:
    AddServiceWizardTest()
    {
        s_self = this;
        QV_SetSettingString("connection.user", "demo");
        m_mainWindow = GetMainWindow();
        SetPrimaryState(100);
        m_type = wizardtest::CreateTestNetwork();
        AddFunction(kServiceTypeRegister, m_type, &AddServiceWizardTest::Register);
        AddFunction(kServiceTypeRegisterFields, m_type, &AddServiceWizardTest::RegisterFields);
        AddFunction(kServiceTypeRegisterCancel, m_type, &AddServiceWizardTest::RegisterCancel);
    }
    ~AddServiceWizardTest() override
    {
        testdevice::SaveScreenshotOnFailure("add-service-");
        if (AddServiceWizard* wizard = Components().addServiceWizard)
            DestroyWindow(wizard->hwnd());
        Pump();
        for (const std::string& name : m_functions)
            QV_UnregisterFunction(name.c_str());
        if (m_bridged)
            QV_ReleaseService(m_bridged);
        QV_DeleteServiceType(m_type);
        DeleteComponent(Components().mainWindow);
        Pump();
        QV_API_Cleanup();
        platform_test::ResetShell();
        s_self = nullptr;
    }

    static void Pump() { PumpAsProgram(); }
    static AddServiceWizard* Wizard() { return Components().addServiceWizard; }

    static void SetPrimaryState(int32_t state) { wizardtest::SetPrimaryState(state); }
    void AddFunction(const char* pattern, void* handle, NamedFunctionProc procedure)
    {
        m_functions.push_back(ServiceFunctionName(pattern, static_cast<ServiceHandle>(handle)));
        QV_RegisterFunction(m_functions.back().c_str(), procedure, this);
    }

    // The wizard as the user opens it, its search over: the list of networks.
    AddServiceWizard* OpenAtTypeList()
    {
        AddServiceWizard* wizard = GetAddServiceWizard();
        wizard->Show();
        Pump();
        SendMessageW(TimerHost::Instance().hwnd(), WM_TIMER, wizard->Id(), 0);
        Pump();
        return wizard;
    }
    // On to the server's form: the network chosen, the disclaimer read, the form arrived.
    AddServiceWizard* OpenForm(const Form& form)
    {
        AddServiceWizard* wizard = OpenAtTypeList();
        Tap(wizard->TypeList()->hwnd(), 10);
        Ok();
        Reply(kRegistrationId, form);
        return wizard;
    }
    void Reply(uint64_t id, const Form& form)
    {
        const std::string body = FormBody(form);
        BridgeRegisterReply reply { static_cast<int64_t>(id), body.c_str(), static_cast<int32_t>(body.size()) };
        QV_EventRaise(kEventBridgeRegisterReply, &reply);
        Pump();
    }
    void Tap(HWND control, int dy = -1) { TapControl(control, dy); }
    void Type(HWND field, const char16_t* text) { TypeIntoControl(field, text); }
    void Ok() { PressFormSoftKey(Wizard() ? Wizard()->hwnd() : nullptr, 0); }
    void SaveScreen(const std::string& name) { SaveGalleryPicture(name); }
    // A bridged service on the test network, signed out.
    ServiceHandle Bridged(const char* user, const char* password)
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskType | kServiceMaskUserName | kServiceMaskPassword;
        data.type = m_type;
        data.userName = user;
        data.password = password;
        m_bridged = QV_CreateService(&data);
        AddFunction(kServiceTypeUpdate, m_bridged, &AddServiceWizardTest::Update);
        return m_bridged;
    }

    static std::vector<HWND> Inputs()
    {
        std::vector<HWND> inputs;
        for (const auto& field : Wizard()->Fields())
            inputs.push_back(field->inputControl ? field->inputControl->hwnd() : nullptr);
        return inputs;
    }
    static std::vector<WideString> Labels()
    {
        std::vector<WideString> labels;
        for (const auto& field : Wizard()->Fields()) {
            // A check box and a radio button carry their label themselves.
            EXPECT_EQ(field->labelControl == nullptr, field->kind == AddServiceWizard::Check || field->kind == AddServiceWizard::Radio);
            labels.push_back(field->label);
        }
        return labels;
    }

    Calls calls;
    MessageBoxAnswerer answerer;
    std::vector<MessageBoxAnswerer::Box>& boxes { answerer.boxes };
    int& boxAnswer { answerer.answer };
    ServiceTypeHandle m_type { nullptr };
    ServiceHandle m_bridged { nullptr };

private:
    static intptr_t Register(void* context, void* parameter)
    {
        auto* self = static_cast<AddServiceWizardTest*>(context);
        auto* record = static_cast<BridgeRegistrationRecord*>(parameter);
        EXPECT_EQ(record->type, self->m_type);
        record->registrationId = kRegistrationId;
        ++self->calls.registers;
        return static_cast<intptr_t>(kRegistrationId);
    }
    static intptr_t RegisterFields(void* context, void* parameter)
    {
        auto* self = static_cast<AddServiceWizardTest*>(context);
        auto* record = static_cast<BridgeRegistrationRecord*>(parameter);
        self->calls.fieldRecords.push_back(*record);
        self->calls.fieldValues.push_back(Entries(record->form));
        return 1;
    }
    static intptr_t RegisterCancel(void* context, void* parameter)
    {
        auto* self = static_cast<AddServiceWizardTest*>(context);
        auto* record = static_cast<BridgeRegistrationRecord*>(parameter);
        EXPECT_EQ(record->type, nullptr);
        self->calls.cancels.push_back(record->registrationId);
        return 1;
    }
    static intptr_t Update(void* context, void* parameter)
    {
        static_cast<AddServiceWizardTest*>(context)->calls.updates.push_back(Entries(static_cast<DataMapHandle>(parameter)));
        return 1;
    }

    static inline AddServiceWizardTest* s_self = nullptr;
    MainWindow* m_mainWindow { nullptr };
    std::vector<std::string> m_functions;
};

const Form kAccountForm = {
    { "Password", { { "type", "p" }, { "label", "Password" }, { "required", "1" }, { "pos", "2" } } },
    { "Username", { { "type", "s" }, { "label", "Username" }, { "required", "1" }, { "pos", "1" }, { "value", "20" } } },
    { "Port", { { "type", "s" }, { "label", "Port" }, { "regex", "[0-9]+" }, { "default", "5222" }, { "pos", "3" } } },
};

TEST_F(AddServiceWizardTest, TheMainMenuOpensItAndItListsTheNetworksOnceTheSearchIsOver)
{
    SendMessageW(GetMainWindow()->hwnd(), WM_COMMAND, MainWindow::kCommandAddService, 0);
    Pump();
    AddServiceWizard* wizard = Wizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(wizard->hwnd()));
    EXPECT_EQ(TextOf(wizard->hwnd()), Phrase("add service"));
    EXPECT_EQ(wizard->heading(), Phrase("searching for services (header)"));
    EXPECT_NE(wizard->busyIndicator(), nullptr);
    EXPECT_EQ(wizard->TypeList(), nullptr);
    EXPECT_FALSE(wizard->ConfirmEnabled());
    // The search only waits; the list comes when its time is up.
    const DWORD start = GetTickCount();
    while (!wizard->TypeList() && GetTickCount() - start < 30000)
        Pump();
    ASSERT_NE(wizard->TypeList(), nullptr);
    EXPECT_EQ(wizard->busyIndicator(), nullptr);
    EXPECT_TRUE(wizard->ConfirmEnabled());
    EXPECT_EQ(wizard->heading(), Phrase("add service (header)"));
    ASSERT_EQ(wizard->TypeList()->GetRows().size(), 1u);
    EXPECT_EQ(std::u16string(wizard->TypeList()->GetRows()[0]->GetText()), u"testnet");
    EXPECT_EQ(GetFocus(), wizard->TypeList()->hwnd());
    SaveScreen("add-service-networks-240x320");
}

TEST_F(AddServiceWizardTest, ChoosingANetworkShowsTheDisclaimerThenAsksTheServerForItsForm)
{
    AddServiceWizard* wizard = OpenAtTypeList();
    // Choosing the row moves on at once.
    Tap(wizard->TypeList()->hwnd(), 10);
    EXPECT_EQ(wizard->Step(), AddServiceWizard::Waiting);
    EXPECT_EQ(wizard->TypeList(), nullptr);
    ASSERT_NE(wizard->DisclaimerView(), nullptr);
    EXPECT_EQ(wizard->heading(), Phrase("service disclaimer (header)"));
    EXPECT_EQ(TextOf(wizard->DisclaimerView()), Phrase("service disclaimer").substr(0, 255));
    EXPECT_EQ(calls.registers, 0);
    SaveScreen("add-service-disclaimer-240x320");
    Ok();
    EXPECT_EQ(calls.registers, 1);
    EXPECT_EQ(wizard->DisclaimerView(), nullptr);
    EXPECT_NE(wizard->busyIndicator(), nullptr);
    EXPECT_EQ(wizard->PendingRequest(), kRegistrationId);
    // Another "ok" while waiting asks nothing more.
    Ok();
    EXPECT_EQ(calls.registers, 1);
    // A form for another request is not this wizard's.
    Reply(kRegistrationId + 1, kAccountForm);
    EXPECT_EQ(wizard->Step(), AddServiceWizard::Waiting);
    EXPECT_TRUE(wizard->Fields().empty());
    Reply(kRegistrationId, kAccountForm);
    EXPECT_EQ(wizard->Step(), AddServiceWizard::FormShown);
    EXPECT_EQ(wizard->busyIndicator(), nullptr);
    EXPECT_EQ(wizard->heading(), Phrase("enter account details"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 0), Phrase("finish"));
    // In the order of their positions, required ones marked, the password hidden.
    EXPECT_EQ(Labels(), (std::vector<WideString> { Phrase("username") + u"*", Phrase("password") + u"*", Phrase("port") }));
    const std::vector<HWND> inputs = Inputs();
    EXPECT_EQ(GetFocus(), inputs[0]);
    EXPECT_FALSE(GetWindowLongW(inputs[0], GWL_STYLE) & ES_PASSWORD);
    EXPECT_TRUE(GetWindowLongW(inputs[1], GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(TextOf(inputs[2]), u"5222");
    // "value" limits a text's length.
    Type(inputs[0], std::u16string(30, u'u').c_str());
    EXPECT_EQ(TextOf(inputs[0]).size(), 20u);
    SaveScreen("add-service-form-240x320");
}

TEST_F(AddServiceWizardTest, FieldsTakeTheirPlacesByPosition)
{
    struct Case {
        const char* what;
        Form form;
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        { "explicit positions",
          { { "b", { { "label", "second" }, { "pos", "2" } } }, { "a", { { "label", "first" }, { "pos", "1" } } } },
          { "first", "second" } },
        { "a first field without one takes position 0",
          { { "a", { { "label", "zero" } } }, { "b", { { "label", "one" }, { "pos", "1" } } } },
          { "zero", "one" } },
        // The second field without a position takes 2, the count before it, and replaces "two".
        { "a later field without one can take a used position",
          { { "a", { { "label", "one" }, { "pos", "1" } } }, { "b", { { "label", "two" }, { "pos", "2" } } },
            { "c", { { "label", "late" } } } },
          { "one", "late" } },
        { "the later of two at one position",
          { { "a", { { "label", "early" }, { "pos", "5" } } }, { "b", { { "label", "later" }, { "pos", "5" } } } },
          { "later" } },
        { "unknown kinds are left out",
          { { "a", { { "label", "shown" }, { "pos", "1" } } }, { "b", { { "type", "z" }, { "label", "odd" }, { "pos", "2" } } } },
          { "shown" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenForm(c.form);
        ASSERT_NE(Wizard(), nullptr);
        std::vector<WideString> want;
        for (const char* label : c.labels)
            want.push_back(Phrase(label));
        EXPECT_EQ(Labels(), want);
        DestroyWindow(Wizard()->hwnd());
        Pump();
        ASSERT_EQ(Wizard(), nullptr);
    }
}

TEST_F(AddServiceWizardTest, TheFormIsCheckedBeforeAnythingIsSent)
{
    const Form form = {
        { "Username", { { "type", "s" }, { "label", "Username" }, { "required", "1" }, { "pos", "1" } } },
        { "Pin", { { "type", "s" }, { "label", "Pin" }, { "regex", "\\d+" }, { "pos", "2" } } },
        // A text field named so hides its characters like a password field.
        { "Password", { { "type", "s" }, { "label", "Password" }, { "regex", "\\d+" }, { "pos", "3" } } },
        { "Agree", { { "type", "c" }, { "label", "Agree" }, { "required", "1" }, { "pos", "4" } } },
        { "Broken", { { "type", "s" }, { "label", "Broken" }, { "regex", "[b-a]" }, { "pos", "5" } } },
        // Only text fields are checked against a pattern.
        { "Secret", { { "type", "p" }, { "label", "Secret" }, { "regex", "\\d+" }, { "pos", "6" } } },
    };
    AddServiceWizard* wizard = OpenForm(form);
    const std::vector<HWND> inputs = Inputs();
    ASSERT_EQ(inputs.size(), 6u);
    EXPECT_TRUE(GetWindowLongW(inputs[2], GWL_STYLE) & ES_PASSWORD);
    // The field named is the one with the keys, its text chosen whole to be put right.
    auto refused = [&](const char* caption, const WideString& message, HWND field) {
        boxes.clear();
        Ok();
        ASSERT_EQ(boxes.size(), 1u) << WideToUtf8(message);
        EXPECT_EQ(boxes[0].caption, Phrase(caption));
        EXPECT_EQ(boxes[0].text, message);
        EXPECT_TRUE(calls.fieldRecords.empty());
        EXPECT_EQ(Wizard(), wizard);
        EXPECT_TRUE(wizardtest::KeysOnWholeText(field)) << WideToUtf8(message);
    };
    refused("missing field (header)", Phrase("missing field") + u" (" + Phrase("username") + u"*)", inputs[0]);
    Type(inputs[0], u"jo");
    Type(inputs[1], u"12a");
    refused("invalid input (header)", Phrase("invalid input") + u" (" + Phrase("pin") + u":12a)", inputs[1]);
    SetWindowTextW(inputs[1], u"12");
    Type(inputs[2], u"12a");
    // A hidden text is never shown back.
    refused("invalid input (header)", Phrase("invalid input") + u" (" + Phrase("password") + u")", inputs[2]);
    // The password matches now; the required check box is "0", never missing, and the broken
    // pattern checks nothing.
    SetWindowTextW(inputs[2], u"34");
    // Below the fold: filled in place rather than tapped.
    SetWindowTextW(inputs[4], u"anything");
    SetWindowTextW(inputs[5], u"abc");
    boxes.clear();
    Ok();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(calls.fieldRecords.size(), 1u);
    EXPECT_EQ(calls.fieldRecords[0].type, m_type);
    EXPECT_EQ(calls.fieldRecords[0].registrationId, kRegistrationId);
    EXPECT_EQ(calls.fieldValues[0], (std::map<std::string, std::string> {
        { "Username", "jo" }, { "Pin", "12" }, { "Password", "34" }, { "Agree", "0" }, { "Broken", "anything" }, { "Secret", "abc" } }));
    // The wizard stays until the server took the form.
    ASSERT_EQ(Wizard(), wizard);
    const BridgeRegistrationRecord record = calls.fieldRecords[0];
    record.procedure(record.context, nullptr);
    Pump();
    EXPECT_EQ(Wizard(), nullptr);
    // Nothing was pending any more: closing cancelled nothing.
    EXPECT_TRUE(calls.cancels.empty());
}

TEST_F(AddServiceWizardTest, ListsChecksAndRadioButtonsSendWhatIsChosen)
{
    const Form form = {
        { "Region", { { "type", "l" }, { "label", "Region" }, { "value", "north|south|west" }, { "regex", "|" },
                      { "default", "south" }, { "pos", "1" } } },
        { "Other", { { "type", "l" }, { "label", "Other" }, { "value", "a;b" }, { "regex", ";" },
                     { "default", "none" }, { "pos", "2" } } },
        { "Empty", { { "type", "l" }, { "label", "Empty" }, { "required", "1" }, { "pos", "3" } } },
        { "Tls", { { "type", "c" }, { "label", "Tls" }, { "default", "yes" }, { "pos", "4" } } },
        { "Fast", { { "type", "r" }, { "label", "Fast" }, { "value", "1" }, { "pos", "5" } } },
        { "Slow", { { "type", "r" }, { "label", "Slow" }, { "value", "1" }, { "default", "1" }, { "pos", "6" } } },
        { "Note", { { "type", "h" }, { "label", "Read this" }, { "pos", "7" } } },
    };
    AddServiceWizard* wizard = OpenForm(form);
    const std::vector<HWND> inputs = Inputs();
    ASSERT_EQ(inputs.size(), 7u);
    EXPECT_EQ(SendMessageW(inputs[0], CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(inputs[0], CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(inputs[1], CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(inputs[6], nullptr);
    auto* fast = static_cast<RadioButton*>(wizard->Fields()[4]->inputControl.get());
    auto* slow = static_cast<RadioButton*>(wizard->Fields()[5]->inputControl.get());
    EXPECT_EQ(slow->Previous(), fast);
    EXPECT_TRUE(slow->IsChecked());
    SaveScreen("add-service-choices-240x320");
    // A required list without entries has no value.
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("missing field") + u" (" + Phrase("empty") + u"*)");
    EXPECT_TRUE(calls.fieldRecords.empty());
    // Without the empty list the form goes.
    DestroyWindow(wizard->hwnd());
    Pump();
    Form sendable = form;
    sendable.erase(sendable.begin() + 2);
    wizard = OpenForm(sendable);
    Tap(Inputs()[3]);
    Ok();
    ASSERT_EQ(calls.fieldValues.size(), 1u);
    EXPECT_EQ(calls.fieldValues[0], (std::map<std::string, std::string> {
        { "Region", "south" }, { "Other", "a" }, { "Tls", "1" }, { "Fast", "1" }, { "Slow", "0" } }));
}

TEST_F(AddServiceWizardTest, NotSignedInItSaysSoAndCloses)
{
    SetPrimaryState(0);
    AddServiceWizard* wizard = GetAddServiceWizard();
    wizard->Show();
    Pump();
    EXPECT_EQ(Wizard(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("not connected"));
}

TEST_F(AddServiceWizardTest, SigningOutWithTheFormOpenKeepsItAndSendsNothing)
{
    OpenForm(kAccountForm);
    Type(Inputs()[0], u"jo");
    Type(Inputs()[1], u"pw");
    SetPrimaryState(0);
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Phrase("cannot add service"));
    EXPECT_TRUE(calls.fieldRecords.empty());
    EXPECT_NE(Wizard(), nullptr);
}

TEST_F(AddServiceWizardTest, CancellingWhileTheFormIsAwaitedCancelsTheRequest)
{
    AddServiceWizard* wizard = OpenAtTypeList();
    Tap(wizard->TypeList()->hwnd(), 10);
    Ok();
    ASSERT_EQ(calls.registers, 1);
    ASSERT_TRUE(platform_test::PressSoftKey(wizard->hwnd(), 1));
    Pump();
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_EQ(calls.cancels, std::vector<uint64_t> { kRegistrationId });
    // The form that comes after all finds no wizard.
    Reply(kRegistrationId, kAccountForm);
    EXPECT_EQ(Wizard(), nullptr);
}

TEST_F(AddServiceWizardTest, EditingABridgedServiceFillsTheFormFromItAndUpdatesIt)
{
    ServiceHandle bridged = Bridged("jo@testnet", "old");
    OwnedDataMap stored(QV_CreateDataMap());
    ServiceData data {};
    data.size = sizeof data;
    QV_GetServiceData(bridged, &data);
    ASSERT_NE(data.data, nullptr);
    QV_SetDataMapString(data.data, "Port", "6000");
    AddServiceWizard* wizard = GetAddServiceWizard();
    wizard->EditService(bridged);
    wizard->Show();
    Pump();
    EXPECT_EQ(calls.registers, 1);
    EXPECT_EQ(wizard->Step(), AddServiceWizard::Waiting);
    EXPECT_NE(wizard->FormPanel(), nullptr);
    EXPECT_EQ(wizard->TypeList(), nullptr);
    // The server's default user name gives way to the service's own.
    Form form = kAccountForm;
    form[1].second["default"] = "someone";
    Reply(kRegistrationId, form);
    // Editing needs no registration: it is cancelled once the form is known.
    EXPECT_EQ(calls.cancels, std::vector<uint64_t> { kRegistrationId });
    const std::vector<HWND> inputs = Inputs();
    EXPECT_EQ(TextOf(inputs[0]), u"jo@testnet");
    EXPECT_EQ(TextOf(inputs[1]), u"old");
    EXPECT_EQ(TextOf(inputs[2]), u"6000");
    // A new user name asks first; "no" keeps the form and sends nothing.
    SetWindowTextW(inputs[0], u"ann@testnet");
    boxAnswer = IDNO;
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("confirm bridge username change"));
    EXPECT_EQ(boxes[0].caption, Phrase("remove service"));
    EXPECT_TRUE(calls.updates.empty());
    ASSERT_EQ(Wizard(), wizard);
    boxAnswer = IDYES;
    Ok();
    ASSERT_EQ(calls.updates.size(), 1u);
    EXPECT_EQ(calls.updates[0], (std::map<std::string, std::string> {
        { "Username", "ann@testnet" }, { "Password", "old" }, { "Port", "6000" } }));
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_TRUE(calls.fieldRecords.empty());
}

}
