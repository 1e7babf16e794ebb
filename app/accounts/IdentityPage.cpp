#include "accounts/IdentityPage.h"

#include "accounts/ServiceCheckItem.h"
#include <language/Phrase.h>

#include <api/Api.h>
#include <common/Image.h>
#include <common/PlatformFamily.h>
#include <common/TextConversion.h>
#include <toolkit/TabbedForm.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int kNameLimit = 50;
constexpr int kReadLimit = 256;
constexpr uint32_t kAvatarByteLimit = 100000;
// The user's own service takes JPEG avatars of at most this side.
constexpr uint32_t kOwnAvatarSide = 150;
constexpr int kMinimumAvatarRows = 3;

// The picture format a service takes for avatars: its type's, or JPEG for the user's own
// service; false for a network that takes none.
bool AvatarFormat(ServiceHandle service, WideString& mimeType, uint32_t& sideLimit)
{
    ServiceData record = ServiceDataOf(service);
    if (!record.type) {
        mimeType = u"image/jpeg";
        sideLimit = kOwnAvatarSide;
        return true;
    }
    ServiceTypeData type = ServiceTypeDataOf(record.type);
    if (!type.avatarType || !*type.avatarType || type.avatarWidth <= 0 || type.avatarHeight <= 0)
        return false;
    mimeType = Utf8ToWide(type.avatarType);
    sideLimit = static_cast<uint32_t>(std::max(type.avatarWidth, type.avatarHeight));
    return true;
}

void SendAvatar(ServiceHandle service, const Image& picture)
{
    WideString mimeType;
    uint32_t sideLimit = 0;
    if (!AvatarFormat(service, mimeType, sideLimit))
        return;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!picture.Encode(&bytes, &length, kAvatarByteLimit, mimeType.c_str(), sideLimit) || length == 0) {
        std::free(bytes);
        return;
    }
    PacketBytes record { bytes, length };
    QV_CallFunction(ServiceFunctionName(kServiceSetAvatar, service).c_str(), &record);
    std::free(bytes);
}

}

IdentityPage::IdentityPage(TabbedForm* host, ServiceHandle service)
    : ScrollPanelPage(host)
    , m_service(OwnedService::Share(service))
{
    const HWND parent = panel->hwnd();
    WideString mimeType;
    uint32_t sideLimit = 0;
    if (QV_GetPremiumState() == kPremiumStateExtended && AvatarFormat(m_service.Get(), mimeType, sideLimit))
        m_avatarPicture = std::make_unique<PictureControl>(parent, u"");
    m_nicknameLabel = std::make_unique<ScrollingLabel>(parent, Phrase("nickname").c_str(), false);
    m_nicknameEdit = std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, nullptr, false);
    SendMessageW(m_nicknameEdit->hwnd(), EM_LIMITTEXT, kNameLimit, 0);
    m_statusLabel = std::make_unique<ScrollingLabel>(parent, Phrase("status msg").c_str(), false);
    m_statusEdit = std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, nullptr, false);
    SendMessageW(m_statusEdit->hwnd(), EM_LIMITTEXT, kNameLimit, 0);
    m_applyLabel = std::make_unique<StaticLabel>(parent, Phrase("apply to services").c_str());
    m_serviceList = std::make_unique<ListControl>(parent);

    for (const OwnedService& service : OwnedServices()) {
        SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<ServiceCheckItem>(
            m_serviceList.get(), service.Get(), service.Get() == m_service.Get());
        m_serviceList->GetRows().push_back(std::move(row));
    }

    // The modules that offer autotext keys list them into the record, zeroed until now.
    m_autotextChooser = std::make_unique<ComboBox>(parent);
    QV_EventRaise(kEventAutoTextFields, &m_autotext);
    m_autotext.count = std::clamp(m_autotext.count, 0, kAutotextMostFields);
    if (m_autotext.count > 0) {
        const HWND chooser = m_autotextChooser->hwnd();
        SendMessageW(chooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Phrase("insert autotext").c_str()));
        for (int32_t i = 0; i < m_autotext.count; ++i) {
            const WideString description = Utf8ToWide(m_autotext.description[i] ? m_autotext.description[i] : "");
            SendMessageW(chooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
        }
        SendMessageW(chooser, CB_SETCURSEL, 0, 0);
    } else {
        // Not one of the panel's rows: it would sit unplaced over the first one.
        ShowWindow(m_autotextChooser->hwnd(), SW_HIDE);
    }
    FinishPanel();
    Layout();
    Fill();
}

IdentityPage::~IdentityPage()
{
    m_serviceList->GetRows().clear();
}

void IdentityPage::Layout()
{
    panel->ResetRows();
    if (m_avatarPicture) {
        const int32_t shown = m_avatarPicture->GetPreferredHeight() + m_avatarPicture->LabelBand();
        panel->AddRowsFor(m_avatarPicture->hwnd(), shown, kMinimumAvatarRows);
        panel->AddGap(2);
    }
    panel->AddCaptioned(m_nicknameLabel->hwnd(), m_nicknameEdit->hwnd());
    panel->AddGap(2);
    panel->AddCaptioned(m_statusLabel->hwnd(), m_statusEdit->hwnd());
    panel->AddGap(2);
    if (m_autotext.count > 0) {
        panel->AddRow(m_autotextChooser->hwnd());
        panel->AddGap(3);
    }
    panel->AddRow(m_applyLabel->hwnd());
    panel->AddRow(m_serviceList->hwnd(), static_cast<int32_t>(m_serviceList->GetRows().size()) + 1);
    panel->EnableSip();
    m_serviceList->Refresh();
}

void IdentityPage::Fill()
{
    if (m_avatarPicture)
        m_avatarPicture->SetImage(nullptr);
    SetWindowTextW(m_nicknameEdit->hwnd(), u"");
    SetWindowTextW(m_statusEdit->hwnd(), u"");
    ServiceData record = ServiceDataOf(m_service.Get());
    ExtendedServiceData outlines {};
    outlines.size = sizeof outlines;
    QV_GetExtendedServiceData(m_service.Get(), &outlines);
    // An outline is the text as the user typed it, autotext keys unexpanded.
    const char* status = (outlines.mask & kExtendedMaskStatusOutline) ? outlines.statusOutline : record.statusMessage;
    const char* nickname = (outlines.mask & kExtendedMaskNicknameOutline) ? outlines.nicknameOutline : record.nickname;
    SetWindowTextW(m_statusEdit->hwnd(), Utf8ToWide(status ? status : "").c_str());
    SetWindowTextW(m_nicknameEdit->hwnd(), Utf8ToWide(nickname ? nickname : "").c_str());
    if (!m_avatarPicture)
        return;
    const int before = m_avatarPicture->GetPreferredHeight();
    const OwnedContact own = OwnContactOf(m_service.Get());
    if (own)
        m_avatarPicture->SetContact(own.Get());
    if (m_avatarPicture->GetPreferredHeight() != before)
        Layout();
}

void IdentityPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    // The picture changed size.
    if (m_avatarPicture && control == m_avatarPicture->hwnd() && code == 0)
        Layout();
    if (control == m_autotextChooser->hwnd() && code == CBN_SELENDOK)
        InsertAutotext(m_autotextChooser->GetSelection());
}

// Entry 0 is the chooser's prompt; the others are the listed keys in order.
void IdentityPage::InsertAutotext(int entry)
{
    if (entry <= 0 || entry > m_autotext.count)
        return;
    const char* key = m_autotext.key[entry - 1];
    if (key) {
        const HWND status = m_statusEdit->hwnd();
        // Touch phones insert autotext at the caret; keypad phones append it.
        if (IsPocketPC()) {
            // At the caret, or over what the user selected.
            SendMessageW(status, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Utf8ToWide(key).c_str()));
        } else {
            const std::string text = WideToUtf8(WindowText(m_statusEdit.get(), kReadLimit)) + key;
            SetWindowTextW(status, Utf8StringToWide(text).c_str());
        }
    }
    SendMessageW(m_autotextChooser->hwnd(), CB_SETCURSEL, 0, 0);
}

void IdentityPage::Apply()
{
    const std::string nickname = WideToUtf8(WindowText(m_nicknameEdit.get(), kReadLimit));
    const std::string status = WideToUtf8(WindowText(m_statusEdit.get(), kReadLimit));
    for (const SharedHandle<ListItem>& row : m_serviceList->GetRows()) {
        ServiceHandle chosen = static_cast<ServiceCheckItem*>(row.Get())->Chosen();
        if (!chosen)
            continue;
        IdentityRecord identity { nickname.c_str(), status.c_str() };
        QV_CallFunction(ServiceFunctionName(kServiceSetIdentity, chosen).c_str(), &identity);
        if (m_avatarPicture && m_avatarPicture->Changed() && m_avatarPicture->GetImage())
            SendAvatar(chosen, *m_avatarPicture->GetImage());
    }
}
