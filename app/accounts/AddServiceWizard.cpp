#include "accounts/AddServiceWizard.h"

#include "accounts/ServiceTypeItem.h"
#include <language/Phrase.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <toolkit/CheckBox.h>
#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/RadioButton.h>

#include <commctrl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// The search only waits: the networks are those the library already knows.
constexpr UINT kSearchMilliseconds = 2500;
constexpr uint32_t kMaxTypes = 16;

bool PrimaryInEffect()
{
    OwnedService primary(QV_GetPrimaryService());
    ServiceData record = ServiceDataOf(primary.Get());
    return record.state != kPresenceOffline;
}

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

int32_t KindOf(const char* type)
{
    if (!type || !*type)
        return AddServiceWizard::Text;
    switch (*type) {
    case 's': return AddServiceWizard::Text;
    case 'p': return AddServiceWizard::Password;
    case 'l': return AddServiceWizard::List;
    case 'c': return AddServiceWizard::Check;
    case 'r': return AddServiceWizard::Radio;
    case 'h': return AddServiceWizard::Note;
    default: return -1;
    }
}

std::string MapText(DataMapHandle map, const char* key)
{
    const char* text = QV_GetDataMapString(map, key);
    return text ? text : "";
}

WideString WindowText(HWND window)
{
    WideString text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

WideString ComboText(HWND combo, int index)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    WideString text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void SelectEntry(HWND combo, const WideString& text)
{
    const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0)
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}

AddServiceWizard::AddServiceWizard()
    : WizardForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().addServiceWizard)
{
    SetWindowTextW(hwnd(), Phrase("add service").c_str());
    m_replySubscription.Reset(QV_EventSubscribe(&AddServiceWizard::OnReply, kEventBridgeRegisterReply, this, 0));
    SetConfirmEnabled(false);
}

AddServiceWizard::~AddServiceWizard()
{
    StopSearchTimer();
    m_replySubscription.Reset(); // no reply reaches the wizard while it cancels
    CancelRegistration();
    ShowAccountForm(false);
    ShowDisclaimer(false);
    ShowTypeList(false);
    if (busyIndicator())
        ShowBusy(false, nullptr);
}

void AddServiceWizard::OnInit()
{
    InitDialogMenuBar();
    SetConfirmEnabled(m_confirmEnabled);
}

void AddServiceWizard::Show()
{
    if (!PrimaryInEffect()) {
        MessageBoxW(owner(), Phrase("not connected").c_str(), Phrase("not connected").c_str(), MB_OK | MB_ICONEXCLAMATION);
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return;
    }
    if (m_firstShow) {
        m_firstShow = false;
        if (m_editedService) {
            ShowAccountForm(true);
        } else {
            SetHeading(Phrase("searching for services (header)"));
            ShowBusy(true, Phrase("searching for services").c_str());
            m_searching = true;
            StartTimer(kSearchMilliseconds);
        }
    }
    WizardForm::Show();
}

void AddServiceWizard::OnTimer()
{
    StopSearchTimer();
    ShowBusy(false, nullptr);
    ShowTypeList(true);
    SetConfirmEnabled(true);
}

void AddServiceWizard::StopSearchTimer()
{
    if (!m_searching)
        return;
    m_searching = false;
    StopTimer();
}

void AddServiceWizard::EditService(ServiceHandle service)
{
    m_editedService.ResetShared(service);
    ServiceData record = ServiceDataOf(service);
    m_chosenType = record.type;
    step = Waiting;
    RequestRegistration();
    ShowBusy(true, u"");
}

void AddServiceWizard::SetConfirmEnabled(bool enabled)
{
    m_confirmEnabled = enabled;
    if (menuBar)
        SendMessageW(menuBar, TB_ENABLEBUTTON, IDOK, MAKELONG(enabled ? TRUE : FALSE, 0));
}

void AddServiceWizard::SetConfirmText(const char* phrase)
{
    if (!menuBar)
        return;
    WideString text = Phrase(phrase);
    TBBUTTONINFOW info {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text.data();
    SendMessageW(menuBar, TB_SETBUTTONINFOW, IDOK, reinterpret_cast<LPARAM>(&info));
}

void AddServiceWizard::Warn(const std::u16string& text, const char* caption, HWND field)
{
    MessageBoxW(hwnd(), text.c_str(), Phrase(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
    FocusWithTextChosen(field);
}

void AddServiceWizard::ShowTypeList(bool show)
{
    if (!show) {
        if (!m_typeList)
            return;
        layout->Remove(m_typeList->hwnd());
        m_typeList.reset();
        m_types.clear();
        return;
    }
    SetHeading(Phrase("add service (header)"));
    m_typeList = std::make_unique<ListControl>(hwnd());
    layout->Place(m_typeList->hwnd(), contentSpec);
    ServiceTypeHandle types[kMaxTypes] {};
    uint32_t count = kMaxTypes;
    QV_GetServiceTypes(types, &count);
    const int rowHeight = ItemHeightForLines(2);
    for (uint32_t i = 0; i < count && i < kMaxTypes; ++i) {
        m_types.push_back(types[i]);
        SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<ServiceTypeItem>(types[i], hwnd(), rowHeight);
        m_typeList->GetRows().push_back(std::move(row));
    }
    layout->Layout(true);
    m_typeList->Refresh();
    Redraw(false);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_typeList->hwnd()), 1);
}

void AddServiceWizard::ShowDisclaimer(bool show)
{
    if (!show) {
        if (!m_disclaimerView)
            return;
        layout->Remove(m_disclaimerView->hwnd());
        m_disclaimerView.reset();
        return;
    }
    SetHeading(Phrase("service disclaimer (header)"));
    m_disclaimerView = std::make_unique<EditControl>(hwnd(), ES_MULTILINE | ES_READONLY | WS_VSCROLL, nullptr, false);
    SetWindowTextW(m_disclaimerView->hwnd(), Phrase("service disclaimer").c_str());
    layout->Place(m_disclaimerView->hwnd(), contentSpec);
    layout->Layout(true);
    Redraw(false);
}

void AddServiceWizard::ShowAccountForm(bool show)
{
    if (m_formPanel) {
        // Controls go before the panel that is their parent.
        layout->Remove(m_formPanel->hwnd());
        m_fields.clear();
        m_formPanel.reset();
    } else {
        m_fields.clear();
    }
    if (!show)
        return;
    SetConfirmEnabled(true);
    SetHeading(Phrase("enter account details"));
    m_formPanel = std::make_unique<ScrollPanel>(hwnd(), nullptr);
    layout->Place(m_formPanel->hwnd(), contentSpec);
    layout->Layout(true);
}

void AddServiceWizard::RequestRegistration()
{
    BridgeRegistrationRecord record {};
    record.type = m_chosenType;
    QV_CallFunction(ServiceFunctionName(kServiceTypeRegister, m_chosenType).c_str(), &record);
    m_pendingRequest = static_cast<uint32_t>(record.registrationId);
}

void AddServiceWizard::CancelRegistration()
{
    if (!m_pendingRequest)
        return;
    BridgeRegistrationRecord record {};
    record.registrationId = m_pendingRequest;
    m_pendingRequest = 0;
    QV_CallFunction(ServiceFunctionName(kServiceTypeRegisterCancel, m_chosenType).c_str(), &record);
}

void AddServiceWizard::OnConfirm()
{
    switch (step) {
    case ChoosingType: {
        if (!m_typeList || m_typeList->GetRows().empty())
            return;
        const int selected = m_typeList->Selection();
        if (selected < 0 || static_cast<size_t>(selected) >= m_types.size())
            return;
        m_chosenType = m_types[static_cast<size_t>(selected)];
        step = Waiting;
        ShowTypeList(false);
        ShowDisclaimer(true);
        return;
    }
    case Waiting:
        // Once the disclaimer is read the wizard only waits for the server's form.
        if (!m_disclaimerView)
            return;
        ShowDisclaimer(false);
        RequestRegistration();
        ShowBusy(true, u"");
        return;
    case FormShown:
        SendForm();
        return;
    default:
        return;
    }
}

intptr_t AddServiceWizard::OnReply(void* context, void* parameter)
{
    auto* wizard = static_cast<AddServiceWizard*>(context);
    const auto* reply = static_cast<const BridgeRegisterReply*>(parameter);
    if (reply && IsWindow(wizard->hwnd()) && wizard->m_pendingRequest != 0
        && static_cast<uint64_t>(reply->transactionId) == wizard->m_pendingRequest)
        wizard->HandleReply(*reply);
    return 0;
}

void AddServiceWizard::HandleReply(const BridgeRegisterReply& reply)
{
    if (busyIndicator())
        ShowBusy(false, nullptr);
    ShowAccountForm(true);
    step = FormShown;

    // Fields by position; a field without one takes the count of positions so far, and a later
    // field at a taken position replaces the earlier one.
    std::map<int32_t, FieldDescription> fields;
    OwnedDataMap body = OwnedDataMap::FromBytes(std::string_view(reply.body ? reply.body : "", reply.body && reply.length > 0 ? static_cast<size_t>(reply.length) : 0));
    body.ForEach([&](const char* key, std::string_view value) {
        OwnedDataMap entry = OwnedDataMap::FromBytes(value);
        FieldDescription field;
        field.name = key;
        field.required = QV_GetDataMapInt(entry.Get(), "required") != 0;
        field.defaultText = MapText(entry.Get(), "default");
        field.label = MapText(entry.Get(), "label");
        field.value = MapText(entry.Get(), "value");
        field.kind = KindOf(QV_GetDataMapString(entry.Get(), "type"));
        field.regex = MapText(entry.Get(), "regex");
        int32_t position = QV_GetDataMapInt(entry.Get(), "pos");
        if (position == 0)
            position = static_cast<int32_t>(fields.size());
        fields[position] = std::move(field);
    });
    for (const auto& [position, field] : fields) {
        std::string key = field.label;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (key == "status")
            key = "status msg";
        AddField(field, Phrase(key.c_str()));
    }

    if (m_editedService) {
        CancelRegistration();
        FillFromEditedService();
    }
    if (!m_formPanel)
        ShowAccountForm(true);
    m_formPanel->EnableSip();
    m_formPanel->Show();
    for (const auto& field : m_fields) {
        if (field->inputControl) {
            PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field->inputControl->hwnd()), 1);
            break;
        }
    }
    SetConfirmText("finish");
    Redraw(false);
}

void AddServiceWizard::AddField(const FieldDescription& description, const std::u16string& label)
{
    if (!m_formPanel)
        ShowAccountForm(true);
    if (description.kind < Text || description.kind > Note)
        return;
    ScrollPanel& panel = *m_formPanel;
    const HWND parent = panel.hwnd();
    const WideString shown = description.required ? label + u"*" : label;
    auto field = std::make_unique<FormField>();
    field->kind = description.kind;
    field->required = description.required;
    field->name = description.name;
    field->label = shown;
    auto leadingGaps = [&] {
        if (!m_fields.empty())
            panel.AddGap(2);
    };
    switch (description.kind) {
    case Text:
    case Password: {
        leadingGaps();
        field->labelControl = std::make_unique<ScrollingLabel>(parent, shown.c_str(), false);
        panel.AddRow(field->labelControl->hwnd());
        panel.AddGap();
        if (description.kind == Text && !description.regex.empty()) {
            // A pattern that does not compile checks nothing.
            field->pattern = Regex::Compile(Utf8ToWide(description.regex.c_str()).c_str());
        }
        const bool hidden = description.kind == Password || SameName(description.name, "Password");
        auto edit = std::make_unique<EditControl>(parent, ES_AUTOHSCROLL | (hidden ? ES_PASSWORD : 0),
                                                  description.required ? QV_GetPhrase("required field") : nullptr, false);
        SetWindowTextW(edit->hwnd(), Utf8ToWide(description.defaultText.c_str()).c_str());
        if (!description.value.empty())
            SendMessageW(edit->hwnd(), EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, atoi(description.value.c_str()))), 0);
        panel.AddRow(edit->hwnd());
        panel.AddGap();
        field->inputControl = std::move(edit);
        break;
    }
    case List: {
        leadingGaps();
        field->labelControl = std::make_unique<ScrollingLabel>(parent, shown.c_str(), false);
        panel.AddRow(field->labelControl->hwnd());
        panel.AddGap();
        auto combo = std::make_unique<ComboBox>(parent);
        if (!description.value.empty() && !description.regex.empty()) {
            std::vector<WideString> entries;
            const WideString values = Utf8ToWide(description.value.c_str());
            const WideString delimiter = Utf8ToWide(description.regex.c_str());
            size_t start = 0;
            for (size_t at = values.find(delimiter); at != WideString::npos; at = values.find(delimiter, start)) {
                entries.push_back(values.substr(start, at - start));
                start = at + delimiter.size();
            }
            entries.push_back(values.substr(start));
            for (const WideString& entry : entries)
                SendMessageW(combo->hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            if (!description.defaultText.empty()) {
                SendMessageW(combo->hwnd(), CB_SETCURSEL, 0, 0);
                SelectEntry(combo->hwnd(), Utf8ToWide(description.defaultText.c_str()));
            }
        }
        panel.AddRow(combo->hwnd());
        panel.AddGap();
        field->inputControl = std::move(combo);
        break;
    }
    case Check: {
        leadingGaps();
        auto box = std::make_unique<CheckBox>(parent, shown.c_str());
        box->SetChecked(!description.defaultText.empty());
        panel.AddRow(box->hwnd());
        panel.AddGap();
        field->inputControl = std::move(box);
        break;
    }
    case Radio: {
        field->radioGroup = atoi(description.value.c_str());
        RadioButton* first = nullptr;
        for (const auto& other : m_fields) {
            if (other->kind == Radio && other->radioGroup == field->radioGroup) {
                first = static_cast<RadioButton*>(other->inputControl.get());
                break;
            }
        }
        auto radio = std::make_unique<RadioButton>(parent, shown.c_str(), first);
        if (!description.defaultText.empty())
            radio->SetChecked(true);
        panel.AddRow(radio->hwnd());
        panel.AddGap();
        field->inputControl = std::move(radio);
        break;
    }
    case Note:
        leadingGaps();
        field->labelControl = std::make_unique<ScrollingLabel>(parent, shown.c_str(), false);
        panel.AddRow(field->labelControl->hwnd());
        panel.AddGap();
        break;
    default:
        return;
    }
    m_fields.push_back(std::move(field));
}

void AddServiceWizard::FillFromEditedService()
{
    ServiceData record = ServiceDataOf(m_editedService.Get());
    for (const auto& field : m_fields) {
        if (!field->inputControl)
            continue;
        const HWND input = field->inputControl->hwnd();
        const char* own = SameName(field->name, "Username") ? record.userName
            : SameName(field->name, "Password")              ? record.password
            : SameName(field->name, "Status")                ? record.statusMessage
            : SameName(field->name, "Nickname")              ? record.nickname
                                                             : nullptr;
        const bool ownField = SameName(field->name, "Username") || SameName(field->name, "Password")
            || SameName(field->name, "Status") || SameName(field->name, "Nickname");
        if (ownField) {
            if (own && (field->kind == Text || field->kind == Password))
                SetWindowTextW(input, Utf8ToWide(own).c_str());
            continue;
        }
        const char* stored = record.data ? QV_GetDataMapString(record.data, field->name.c_str()) : nullptr;
        if (!stored)
            continue;
        switch (field->kind) {
        case Text:
        case Password:
            SetWindowTextW(input, Utf8ToWide(stored).c_str());
            break;
        case List:
            SelectEntry(input, Utf8ToWide(stored));
            break;
        case Check:
            static_cast<CheckBox*>(field->inputControl.get())->SetChecked(atoi(stored) != 0);
            break;
        case Radio:
            if (atoi(stored) != 0)
                static_cast<RadioButton*>(field->inputControl.get())->SetChecked(true);
            break;
        default:
            break;
        }
    }
}

bool AddServiceWizard::GetFieldValue(const FormField& field, std::string& value)
{
    const HWND input = field.inputControl->hwnd();
    const WideString& label = field.label;
    switch (field.kind) {
    case Text:
    case Password: {
        const WideString text = WindowText(input);
        if (!text.empty() && field.pattern && !field.pattern->MatchesWhole(text.c_str(), text.size())) {
            WideString message = Phrase("invalid input") + u" (" + label;
            // A hidden text is never shown back.
            if (field.kind == Text && !(GetWindowLongW(input, GWL_STYLE) & ES_PASSWORD))
                message += u":" + text;
            message += u")";
            Warn(message, "invalid input (header)", input);
            return false;
        }
        value = WideToUtf8(text);
        break;
    }
    case List: {
        // No entry chosen counts as empty, so a required list asks for one.
        const int selected = static_cast<const ComboBox*>(field.inputControl.get())->GetSelection();
        value = selected >= 0 ? WideToUtf8(ComboText(input, selected)) : std::string();
        break;
    }
    case Check:
    case Radio:
        value = static_cast<const ToggleControl*>(field.inputControl.get())->IsChecked() ? "1" : "0";
        break;
    default:
        return false;
    }
    if (value.empty() && field.required) {
        Warn(Phrase("missing field") + u" (" + label + u")", "missing field (header)", input);
        return false;
    }
    return true;
}

void AddServiceWizard::SendForm()
{
    if (!PrimaryInEffect()) {
        Warn(Phrase("not connected"), "cannot add service");
        return;
    }
    OwnedDataMap values(QV_CreateDataMap());
    for (const auto& field : m_fields) {
        if (!field->inputControl)
            continue;
        std::string value;
        if (!GetFieldValue(*field, value))
            return;
        QV_SetDataMapString(values.Get(), field->name.c_str(), value.c_str());
    }
    if (!m_editedService) {
        BridgeRegistrationRecord record {};
        record.type = m_chosenType;
        record.registrationId = m_pendingRequest;
        record.form = values.Get();
        record.procedure = &AddServiceWizard::OnRegisterFieldsReply;
        record.context = m_fieldsRequest.Issue();
        QV_CallFunction(ServiceFunctionName(kServiceTypeRegisterFields, m_chosenType).c_str(), &record);
        return;
    }
    ServiceData record = ServiceDataOf(m_editedService.Get());
    const char* typed = QV_GetDataMapString(values.Get(), "Username");
    if (typed && std::string(typed) != (record.userName ? record.userName : "")) {
        if (MessageBoxW(nullptr, Phrase("confirm bridge username change").c_str(), Phrase("remove service").c_str(),
                        MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
        QV_DeleteExtendedServiceData(m_editedService.Get());
    }
    QV_CallFunction(ServiceFunctionName(kServiceTypeUpdate, m_editedService.Get()).c_str(), values.Get());
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void AddServiceWizard::OnRegisterFieldsReply(void* context, void*)
{
    // The wizard may have closed (and another opened) while the server considered the form.
    AddServiceWizard* wizard = RequestToken<AddServiceWizard>::Find(context);
    if (!wizard || !IsWindow(wizard->hwnd()))
        return;
    wizard->m_fieldsRequest.Cancel();
    wizard->m_pendingRequest = 0;
    PostMessageW(wizard->hwnd(), WM_CLOSE, 0, 0);
}
