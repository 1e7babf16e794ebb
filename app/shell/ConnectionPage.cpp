#include "ConnectionPage.h"

#include <common/BlankText.h>
#include <language/Phrase.h>

#include <api/Settings.h>
#include <toolkit/TabbedForm.h>

#include <cstdlib>

namespace {

constexpr const char* kSettingProxyType = "Connection/Proxy/Type";
constexpr int32_t kNoProxy = 0;
constexpr int32_t kProxy = 1;
constexpr int32_t kProxyWithAuthentication = 2;
// Longer texts are not supported.
constexpr int32_t kTextBytes = 128;
constexpr int kEditCharacters = 127;

struct FieldSpec {
    const char* heading;
    const char* setting;
    DWORD style;
};

constexpr FieldSpec kFields[ConnectionPage::FieldCount] = {
    { "host", "Connection/Proxy/Host", ES_AUTOHSCROLL },
    { "port", "Connection/Proxy/Port", ES_AUTOHSCROLL },
    { "username", "Connection/Proxy/Username", ES_AUTOHSCROLL },
    { "password", "Connection/Proxy/Password", ES_AUTOHSCROLL | ES_PASSWORD },
};

WideString EditText(HWND edit)
{
    WCHAR text[kEditCharacters + 1] {};
    GetWindowTextW(edit, text, kEditCharacters + 1);
    return text;
}

// The port a text names: digits only, 1 to 65535; 0 for anything else.
int32_t ProxyPort(const WideString& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of(u"0123456789") != WideString::npos)
        return 0;
    const int32_t port = static_cast<int32_t>(std::strtol(WideToUtf8(text).c_str(), nullptr, 10));
    return port <= 65535 ? port : 0;
}

}

ConnectionPage::ConnectionPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    HWND parent = panel->hwnd();
    m_autoDownload = std::make_unique<SettingCheckBox>(
        parent, SettingCheckBox::Spec { "download updates automatically", "Connection/AutoDownloadUpdates", 0 });
    m_noAutoDial = std::make_unique<SettingCheckBox>(parent, SettingCheckBox::Spec { "prevent dialling", "Connection/NoAutoDial", 0 });
    m_useProxy = std::make_unique<CheckBox>(parent, Phrase("https proxy").c_str());
    m_useAuthentication = std::make_unique<CheckBox>(parent, Phrase("use authentication").c_str());
    for (size_t i = 0; i < FieldCount; ++i) {
        m_headings[i] = std::make_unique<ScrollingLabel>(parent, Phrase(kFields[i].heading).c_str(), true);
        m_edits[i] = std::make_unique<EditControl>(parent, kFields[i].style, "", false);
    }

    auto addBox = [&](HWND box) {
        panel->AddRow(box);
        panel->AddGap(3);
    };
    auto addField = [&](Field field) {
        panel->AddCaptioned(m_headings[field]->hwnd(), m_edits[field]->hwnd());
        panel->AddGap(3);
    };
    addBox(m_autoDownload->hwnd());
    addBox(m_noAutoDial->hwnd());
    addBox(m_useProxy->hwnd());
    addField(Host);
    addField(Port);
    addBox(m_useAuthentication->hwnd());
    addField(Username);
    addField(Password);
    FinishPanel();
    Fill();
}

void ConnectionPage::Fill()
{
    m_autoDownload->Load();
    m_noAutoDial->Load();
    int32_t type = QV_GetSettingLong(kSettingProxyType, kNoProxy);
    m_useProxy->SetChecked(type != kNoProxy);
    m_useAuthentication->SetChecked(type == kProxyWithAuthentication);
    for (size_t i = 0; i < FieldCount; ++i) {
        char text[kTextBytes] {};
        QV_GetSettingString(kFields[i].setting, "", text, kTextBytes);
        SetWindowTextW(m_edits[i]->hwnd(), Utf8ToWide(text).c_str());
    }
}

void ConnectionPage::ShowRow(Field field, bool shown)
{
    ShowWindow(m_headings[field]->hwnd(), shown ? SW_SHOW : SW_HIDE);
    ShowWindow(m_edits[field]->hwnd(), shown ? SW_SHOW : SW_HIDE);
}

void ConnectionPage::Show()
{
    SettingsPage::Show();
    // Hidden rows keep their place, so the page does not jump as the boxes change.
    bool proxy = m_useProxy->IsChecked();
    bool authentication = proxy && m_useAuthentication->IsChecked();
    ShowRow(Host, proxy);
    ShowRow(Port, proxy);
    ShowWindow(m_useAuthentication->hwnd(), proxy ? SW_SHOW : SW_HIDE);
    ShowRow(Username, authentication);
    ShowRow(Password, authentication);
    panel->EnableSip();
    panel->Show();
}

void ConnectionPage::OnCommand(HWND, WORD, HWND control, WORD)
{
    if (control && (control == m_useProxy->hwnd() || control == m_useAuthentication->hwnd()))
        Show();
}

bool ConnectionPage::CheckEntries()
{
    if (!m_useProxy->IsChecked())
        return true;
    // Without a host or a port the connection would wait for a proxy that is never reached.
    const char* problem = nullptr;
    Field field = Host;
    if (IsBlank(EditText(m_edits[Host]->hwnd()))) {
        problem = "proxy host missing";
    } else if (!ProxyPort(EditText(m_edits[Port]->hwnd()))) {
        problem = "proxy port invalid";
        field = Port;
    }
    if (!problem)
        return true;
    ShowOnHost();
    const HWND owner = host ? host->hwnd() : nullptr;
    MessageBoxW(owner, Phrase(problem).c_str(), Phrase("https proxy").c_str(), MB_OK | MB_ICONEXCLAMATION);
    SetFocus(m_edits[field]->hwnd());
    SendMessageW(m_edits[field]->hwnd(), EM_SETSEL, 0, -1);
    return false;
}

void ConnectionPage::Apply()
{
    m_autoDownload->Store();
    m_noAutoDial->Store();
    int32_t type = !m_useProxy->IsChecked()        ? kNoProxy
        : m_useAuthentication->IsChecked() ? kProxyWithAuthentication
                                           : kProxy;
    QV_SetSettingLong(kSettingProxyType, type);
    // The proxy's values stay stored while it is off, for when it is switched on again.
    for (Field field : { Host, Username, Password })
        QV_SetSettingString(kFields[field].setting, WideToUtf8(EditText(m_edits[field]->hwnd())).c_str());
    std::string port = WideToUtf8(EditText(m_edits[Port]->hwnd()));
    QV_SetSettingLong(kFields[Port].setting, static_cast<int32_t>(std::strtol(port.c_str(), nullptr, 10)));
}
