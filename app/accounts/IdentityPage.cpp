#include "accounts/IdentityPage.h"

#include "accounts/ServiceCheckItem.h"
#include "shell/Phrase.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <toolkit/TabbedForm.h>

#include <string>

namespace {

constexpr int kNameLimit = 50;
constexpr int kReadLimit = 256;
constexpr uint32_t kMaxServices = 256;

std::string ReadEdit(const EditControl& edit)
{
    WCHAR text[kReadLimit + 1] {};
    GetWindowTextW(edit.hwnd(), text, kReadLimit + 1);
    return WideToUtf8(text);
}

}

IdentityPage::IdentityPage(TabbedForm* host, ServiceHandle service)
    : ScrollPanelPage(host)
    , m_service(QV_DuplicateServiceHandle(service))
{
    const HWND parent = panel->hwnd();
    m_nicknameLabel = std::make_unique<ScrollingLabel>(parent, Phrase("nickname").c_str(), false);
    m_nicknameEdit = std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, nullptr, false);
    SendMessageW(m_nicknameEdit->hwnd(), EM_LIMITTEXT, kNameLimit, 0);
    m_statusLabel = std::make_unique<ScrollingLabel>(parent, Phrase("status msg").c_str(), false);
    m_statusEdit = std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, nullptr, false);
    SendMessageW(m_statusEdit->hwnd(), EM_LIMITTEXT, kNameLimit, 0);
    m_applyLabel = std::make_unique<StaticLabel>(parent, Phrase("apply to services").c_str());
    m_serviceList = std::make_unique<ListControl>(parent);

    ServiceHandle services[kMaxServices] {};
    uint32_t count = kMaxServices;
    QV_GetServices(services, &count);
    for (uint32_t i = 0; i < count && i < kMaxServices; ++i) {
        SharedHandle<ListItem> row;
        SharedHandle<ListItem>::Create(row, new ServiceCheckItem(m_serviceList.get(), services[i], services[i] == m_service));
        m_serviceList->GetRows().push_back(std::move(row));
        QV_ReleaseService(services[i]);
    }
    FinishPanel();
    Layout();
    Fill();
}

IdentityPage::~IdentityPage()
{
    m_serviceList->GetRows().clear();
    QV_ReleaseService(m_service);
}

void IdentityPage::Layout()
{
    panel->ResetRows();
    panel->AddRow(m_nicknameLabel->hwnd());
    panel->AddGap();
    panel->AddRow(m_nicknameEdit->hwnd());
    panel->AddGap(2);
    panel->AddRow(m_statusLabel->hwnd());
    panel->AddGap();
    panel->AddRow(m_statusEdit->hwnd());
    panel->AddGap(2);
    panel->AddRow(m_applyLabel->hwnd());
    panel->AddRow(m_serviceList->hwnd(), static_cast<int32_t>(m_serviceList->GetRows().size()) + 1);
    panel->EnableSip();
    m_serviceList->Refresh();
}

void IdentityPage::Fill()
{
    SetWindowTextW(m_nicknameEdit->hwnd(), u"");
    SetWindowTextW(m_statusEdit->hwnd(), u"");
    ServiceData record {};
    record.size = sizeof record;
    QV_GetServiceData(m_service, &record);
    ExtendedServiceData outlines {};
    outlines.size = sizeof outlines;
    QV_GetExtendedServiceData(m_service, &outlines);
    // An outline is the text as the user typed it, autotext keys unexpanded.
    const char* status = (outlines.mask & kExtendedMaskStatusOutline) ? outlines.statusOutline : record.statusMessage;
    const char* nickname = (outlines.mask & kExtendedMaskNicknameOutline) ? outlines.nicknameOutline : record.nickname;
    SetWindowTextW(m_statusEdit->hwnd(), Utf8ToWide(status ? status : "").c_str());
    SetWindowTextW(m_nicknameEdit->hwnd(), Utf8ToWide(nickname ? nickname : "").c_str());
}

void IdentityPage::Apply()
{
    const std::string nickname = ReadEdit(*m_nicknameEdit);
    const std::string status = ReadEdit(*m_statusEdit);
    for (const SharedHandle<ListItem>& row : m_serviceList->GetRows()) {
        ServiceHandle chosen = static_cast<ServiceCheckItem*>(row.Get())->Chosen();
        if (!chosen)
            continue;
        IdentityRecord identity { nickname.c_str(), status.c_str() };
        QV_CallFunction(ServiceFunctionName(kServiceSetIdentity, chosen).c_str(), &identity);
    }
}
