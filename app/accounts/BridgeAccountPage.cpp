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
        const char* phrase;
        DWORD style;
    };
    constexpr Row kRows[FieldCount] = {
        { "username", ES_AUTOHSCROLL },
        { "password", ES_PASSWORD | ES_AUTOHSCROLL },
        { "server", ES_AUTOHSCROLL },
        { "port", ES_AUTOHSCROLL },
    };
    for (size_t i = 0; i < FieldCount; ++i) {
        m_labels[i] = std::make_unique<ScrollingLabel>(parent, Phrase(kRows[i].phrase).c_str(), false);
        m_edits[i] = std::make_unique<EditControl>(parent, kRows[i].style, "", false);
        panel->AddCaptioned(m_labels[i]->hwnd(), m_edits[i]->hwnd());
        panel->AddGap(3);
    }
    FinishPanel();
    PostMessageW(host->hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_edits[Username]->hwnd()), 1);
    Fill();
}

BridgeAccountPage::~BridgeAccountPage()
{
    for (size_t i = 0; i < FieldCount; ++i) {
        m_labels[i].reset();
        m_edits[i].reset();
    }
}

void BridgeAccountPage::Show()
{
    ScrollPanelPage::Show();
    ShowPair(*m_labels[Server], *m_edits[Server], m_usesServer);
    ShowPair(*m_labels[Port], *m_edits[Port], m_usesPort);
}

void BridgeAccountPage::Fill()
{
    const ServiceData record = ServiceDataOf(m_service.Get());
    if (record.type) {
        ServiceTypeData type = ServiceTypeDataOf(record.type);
        const bool serverAndPort = type.typeNumber == kServerAndPortTypes[0] || type.typeNumber == kServerAndPortTypes[1];
        m_usesServer = serverAndPort;
        m_usesPort = serverAndPort;
        EnableWindow(m_edits[Server]->hwnd(), serverAndPort);
        EnableWindow(m_edits[Port]->hwnd(), serverAndPort);
        if (serverAndPort && record.data) {
            if (const char* server = QV_GetDataMapString(record.data, "server"))
                SetEdit(*m_edits[Server], server);
            if (const char* port = QV_GetDataMapString(record.data, "port"))
                SetEdit(*m_edits[Port], port);
        } else if (!serverAndPort) {
            SetEdit(*m_edits[Server], "");
            SetEdit(*m_edits[Port], "");
        }
        if (type.typeNumber == kServerOnlyType) {
            // The account is the server's to know: only the server can be changed.
            m_usesServer = true;
            EnableWindow(m_edits[Server]->hwnd(), TRUE);
            if (record.data)
                if (const char* server = QV_GetDataMapString(record.data, "server"))
                    SetEdit(*m_edits[Server], server);
            EnableWindow(m_edits[Username]->hwnd(), FALSE);
            EnableWindow(m_edits[Password]->hwnd(), FALSE);
        }
    }
    SetEdit(*m_edits[Username], record.userName);
    SetEdit(*m_edits[Password], record.password);
}

int BridgeAccountPage::Validate()
{
    const ServiceData record = ServiceDataOf(m_service.Get());
    if (WideToUtf8(WindowText(m_edits[Username].get(), kTextLimit)) == (record.userName ? record.userName : ""))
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
    const std::string user = WideToUtf8(WindowText(m_edits[Username].get(), kTextLimit));
    const std::string password = WideToUtf8(WindowText(m_edits[Password].get(), kTextLimit));
    const std::string server = WideToUtf8(WindowText(m_edits[Server].get(), kTextLimit));
    const int32_t port = PortValue(WideToUtf8(WindowText(m_edits[Port].get(), kTextLimit)));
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
