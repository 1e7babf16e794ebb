#include "AddContactWizard.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/ScrollingLabel.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

constexpr int kReadLimit = 159;
// The service at a position of the list, null outside it.
ServiceHandle ServiceAt(const std::vector<OwnedService>& services, int index)
{
    return index >= 0 && static_cast<size_t>(index) < services.size() ? services[static_cast<size_t>(index)].Get()
                                                                       : nullptr;
}

// "<network> - <user name>", the network being the program's own name for its own service.
std::u16string EntryOf(ServiceHandle service)
{
    const ServiceData data = ServiceDataOf(service);
    std::u16string network = Phrase("application name");
    if (data.type) {
        ServiceTypeData type = ServiceTypeDataOf(data.type);
        network = Utf8ToWide(type.code ? type.code : "");
    }
    return network + u" - " + Utf8ToWide(data.userName ? data.userName : "");
}

void SelectAll(EditControl* edit)
{
    SendMessageW(edit->hwnd(), EM_SETSEL, 0, -1);
}

}

AddContactWizard::AddContactWizard()
    : GroupWizard("add a contact", Finished)
    , SingleInstance(Components().addContactWizard)
{
    SetHeading(Phrase("add contact (header)"));
    BuildPage();
}

void AddContactWizard::BuildPage()
{
    StartPage();
    const HWND page = PageWindow();
    auto label = [&](const char* caption) {
        AddControl(std::make_unique<ScrollingLabel>(page, Phrase(caption).c_str(), false), 1, 1);
    };
    label("contact service");
    m_serviceCombo = AddControl(std::make_unique<ComboBox>(page), 1, 3);
    for (const OwnedService& service : OwnedServices())
        SendMessageW(m_serviceCombo->hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EntryOf(service.Get()).c_str()));
    SendMessageW(m_serviceCombo->hwnd(), CB_SETCURSEL, 0, 0);
    label("contact username");
    m_userNameEdit = AddControl(std::make_unique<EditControl>(page, ES_AUTOHSCROLL, nullptr, false), 1, 3);
    SendMessageW(m_userNameEdit->hwnd(), EM_LIMITTEXT, kUserNameLimit, 0);
    label("message");
    m_messageEdit = AddControl(
        std::make_unique<EditControl>(page, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, nullptr, false), 3, 3);
    SendMessageW(m_messageEdit->hwnd(), EM_LIMITTEXT, kMessageLimit, 0);
    SetWindowTextW(m_messageEdit->hwnd(), Phrase("default contact request message").c_str());
    SelectAll(m_messageEdit);
    FinishPage(m_userNameEdit->hwnd());
}

void AddContactWizard::Prefill(ServiceHandle service, int64_t contactId, const char* userName)
{
    if (!m_serviceCombo)
        return;
    {
        const std::vector<OwnedService> services = OwnedServices();
        for (size_t i = 0; i < services.size(); ++i) {
            if (services[i].Get() == service) {
                SendMessageW(m_serviceCombo->hwnd(), CB_SETCURSEL, i, 0);
                EnableWindow(m_serviceCombo->hwnd(), FALSE);
                break;
            }
        }
    }
    OwnedService primary(QV_GetPrimaryService());
    if (service && service == primary.Get()) {
        char id[24] {};
        std::snprintf(id, sizeof id, "%" PRIu64, static_cast<uint64_t>(contactId));
        SetWindowTextW(m_userNameEdit->hwnd(), Utf8ToWide(id).c_str());
    } else if (userName && *userName) {
        SetWindowTextW(m_userNameEdit->hwnd(), Utf8ToWide(userName).c_str());
    }
    SendMessageW(m_userNameEdit->hwnd(), EM_SETREADONLY, TRUE, 0);
    EnableWindow(m_userNameEdit->hwnd(), FALSE);
    SetWindowTextW(m_messageEdit->hwnd(), Phrase("default contact request message").c_str());
    SelectAll(m_messageEdit);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_messageEdit->hwnd()), 1);
}

void AddContactWizard::Submit()
{
    const std::vector<OwnedService> services = OwnedServices();
    ServiceHandle service = ServiceAt(services, m_serviceCombo ? m_serviceCombo->GetSelection() : -1);
    if (!service || !QV_GetFunctionProcAddress(ServiceFunctionName(kServiceAddContact, service).c_str(), nullptr,
                                               nullptr)) {
        Warn(Phrase("unsupported by service"), "unsupported");
        return;
    }
    if (ServiceDataOf(service).state == kPresenceOffline) {
        Warn(Phrase("not connected to service"), "not connected");
        return;
    }
    m_userName = WindowText(m_userNameEdit, kReadLimit);
    m_message = WindowText(m_messageEdit, kReadLimit);
    if (m_userName.empty()) {
        Warn(Phrase("must enter contact"), "add a contact", m_userNameEdit->hwnd());
        return;
    }
    m_serviceIndex = m_serviceCombo->GetSelection();
    const std::string message
        = m_message.empty() ? std::string(QV_GetPhrase("default contact request message")) : WideToUtf8(m_message);
    m_serviceCombo = nullptr;
    m_userNameEdit = nullptr;
    m_messageEdit = nullptr;
    SendRequest(service, kServiceAddContact, WideToUtf8(m_userName), message);
}

void AddContactWizard::OnResult(int64_t code)
{
    if (code == kResultSuccess) {
        ShowDone("contact added", "contact added (footer)");
        return;
    }
    if (code == kResultTooManyContactRequests) {
        ShowDone("not allowed", "add request limit exceeded");
        return;
    }
    static constexpr ResultHeading kHeadings[] = {
        { kResultNotFound, "contact not found" },
        { kResultContactExists, "contact already exists" },
        { kRequestNotConnected, "disconnected (response)" },
    };
    step = Entering;
    BuildPage();
    SendMessageW(m_serviceCombo->hwnd(), CB_SETCURSEL, static_cast<WPARAM>(m_serviceIndex), 0);
    SetWindowTextW(m_userNameEdit->hwnd(), m_userName.c_str());
    SetWindowTextW(m_messageEdit->hwnd(), m_message.c_str());
    // The name is what the server had to refuse.
    FocusWithTextChosen(m_userNameEdit->hwnd());
    ShowFailure(HeadingFor(code, kHeadings), code);
}
