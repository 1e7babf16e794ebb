#include "accounts/BridgeAccountPage.h"

#include <language/Phrase.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <toolkit/TabbedForm.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace {

constexpr int kTextLimit = 128;
// Networks whose accounts name their server: with a port, and one whose server is all it takes.
constexpr int32_t kServerAndPortTypes[] = { 6, 13 };
constexpr int32_t kServerOnlyType = 12;

void SetEdit(EditControl& edit, const char* text)
{
    SetWindowTextW(edit.hwnd(), Utf8ToWide(text ? text : "").c_str());
}

// The port the text names, or 0 when the whole text is not a port number: "80x" is no port,
// not port 80.
int32_t PortValue(const std::string& text)
{
    uint16_t port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    return error == std::errc() && stop == end ? port : 0;
}

void ShowPair(Window& label, Window& edit, bool show)
{
    ShowWindow(label.hwnd(), show ? SW_SHOW : SW_HIDE);
    ShowWindow(edit.hwnd(), show ? SW_SHOW : SW_HIDE);
}

}

BridgeAccountPage::BridgeAccountPage(TabbedForm* host, ServiceHandle service)
    : ScrollPanelPage(host)
    , m_service(OwnedService::Share(service))
{
    const HWND parent = panel->hwnd();
    struct Row {
        std::unique_ptr<ScrollingLabel>& label;
        std::unique_ptr<EditControl>& edit;
        const char* phrase;
        DWORD style;
    };
    Row rows[] = {
        { m_usernameLabel, m_usernameEdit, "username", ES_AUTOHSCROLL },
        { m_passwordLabel, m_passwordEdit, "password", ES_PASSWORD | ES_AUTOHSCROLL },
        { m_serverLabel, m_serverEdit, "server", ES_AUTOHSCROLL },
        { m_portLabel, m_portEdit, "port", ES_AUTOHSCROLL },
    };
    for (Row& row : rows) {
        row.label = std::make_unique<ScrollingLabel>(parent, Phrase(row.phrase).c_str(), false);
        row.edit = std::make_unique<EditControl>(parent, row.style, "", false);
        panel->AddRow(row.label->hwnd());
        panel->AddGap();
        panel->AddRow(row.edit->hwnd());
        panel->AddGap(3);
    }
    FinishPanel();
    PostMessageW(host->hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_usernameEdit->hwnd()), 1);
    Fill();
}

BridgeAccountPage::~BridgeAccountPage()
{
    m_usernameLabel.reset();
    m_usernameEdit.reset();
    m_passwordLabel.reset();
    m_passwordEdit.reset();
    m_serverLabel.reset();
    m_serverEdit.reset();
    m_portLabel.reset();
    m_portEdit.reset();
}

void BridgeAccountPage::Show()
{
    ScrollPanelPage::Show();
    ShowPair(*m_serverLabel, *m_serverEdit, m_usesServer);
    ShowPair(*m_portLabel, *m_portEdit, m_usesPort);
}

void BridgeAccountPage::Fill()
{
    const ServiceData record = ServiceDataOf(m_service.Get());
    if (record.type) {
        ServiceTypeData type = ServiceTypeDataOf(record.type);
        const bool serverAndPort = type.typeNumber == kServerAndPortTypes[0] || type.typeNumber == kServerAndPortTypes[1];
        m_usesServer = serverAndPort;
        m_usesPort = serverAndPort;
        EnableWindow(m_serverEdit->hwnd(), serverAndPort);
        EnableWindow(m_portEdit->hwnd(), serverAndPort);
        if (serverAndPort && record.data) {
            if (const char* server = QV_GetDataMapString(record.data, "server"))
                SetEdit(*m_serverEdit, server);
            if (const char* port = QV_GetDataMapString(record.data, "port"))
                SetEdit(*m_portEdit, port);
        } else if (!serverAndPort) {
            SetEdit(*m_serverEdit, "");
            SetEdit(*m_portEdit, "");
        }
        if (type.typeNumber == kServerOnlyType) {
            // The account is the server's to know: only the server can be changed.
            m_usesServer = true;
            EnableWindow(m_serverEdit->hwnd(), TRUE);
            if (record.data)
                if (const char* server = QV_GetDataMapString(record.data, "server"))
                    SetEdit(*m_serverEdit, server);
            EnableWindow(m_usernameEdit->hwnd(), FALSE);
            EnableWindow(m_passwordEdit->hwnd(), FALSE);
        }
    }
    SetEdit(*m_usernameEdit, record.userName);
    SetEdit(*m_passwordEdit, record.password);
}

int BridgeAccountPage::Validate()
{
    const ServiceData record = ServiceDataOf(m_service.Get());
    if (WideToUtf8(WindowText(m_usernameEdit.get(), kTextLimit)) == (record.userName ? record.userName : ""))
        return 1;
    if (MessageBoxW(nullptr, Phrase("confirm bridge username change").c_str(), Phrase("remove service").c_str(),
                    MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return 0;
    QV_DeleteExtendedServiceData(m_service.Get());
    return 1;
}

void BridgeAccountPage::Apply()
{
    const ServiceData record = ServiceDataOf(m_service.Get());
    const std::string user = WideToUtf8(WindowText(m_usernameEdit.get(), kTextLimit));
    const std::string password = WideToUtf8(WindowText(m_passwordEdit.get(), kTextLimit));
    const std::string server = WideToUtf8(WindowText(m_serverEdit.get(), kTextLimit));
    const int32_t port = PortValue(WideToUtf8(WindowText(m_portEdit.get(), kTextLimit)));
    OwnedDataMap update = OwnedDataMap::New();
    bool changed = false;
    // Server and port live in the service's own map; the server hears of the account's changes.
    if (record.data && port != 0 && port != QV_GetDataMapInt(record.data, "Port")) {
        QV_SetDataMapInt(record.data, "Port", port);
        changed = true;
    }
    if (!user.empty() && user != (record.userName ? record.userName : "")) {
        QV_SetDataMapString(update.Get(), "Username", user.c_str());
        changed = true;
    }
    if (!password.empty() && password != (record.password ? record.password : "")) {
        QV_SetDataMapString(update.Get(), "Password", password.c_str());
        changed = true;
    }
    const char* storedServer = record.data ? QV_GetDataMapString(record.data, "Server") : nullptr;
    if (record.data && !server.empty() && (!storedServer || server != storedServer)) {
        QV_SetDataMapString(record.data, "Server", server.c_str());
        changed = true;
    }
    if (changed)
        QV_CallFunction(ServiceFunctionName(kServiceTypeUpdate, m_service.Get()).c_str(), update.Get());
}
