#include "contacts/ContactProfilePages.h"

#include "contacts/ContactProfileWindow.h"
#include "contacts/ProfileFields.h"
#include "map/LocationDetailsForm.h"
#include <language/Phrase.h>

#include <api/Api.h>
#include <api/Names.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kCaptionWidth = 40, kValueWidth = 56;
constexpr int kNicknameLimit = 126;
// utc_offset's value when the contact gave none: 48 hours.
constexpr int kNoOffset = 2880;

constexpr const char* kLookingFor[] = { "friendship", "dating", "relationship", "networking" };
constexpr const char* kDevices[] = { "bot", "pc", "mobile", "mac", "iphone" };

struct PrivilegeTag {
    int32_t bit;
    const char* phrase;
    bool staffOnly; // shown only to staff and testers
};
constexpr PrivilegeTag kPrivilegeTags[] = {
    { kPrivilegePest, "pest", true },
    { kPrivilegeTester, "tester", true },
    { kPrivilegeStaff, "staff", false },
    { kPrivilegePremium, "premium account", false },
    { kPrivilegeValidatedEmail, "validated email", false },
    { kPrivilegeVip, "vip", false },
};

std::unique_ptr<EditControl> ReadOnlyField(HWND parent)
{
    return std::make_unique<EditControl>(parent, ES_AUTOHSCROLL | ES_READONLY, nullptr, false);
}

void SetText(EditControl& edit, const std::u16string& text)
{
    SetWindowTextW(edit.hwnd(), text.c_str());
}

// The phrase of entry `value` (from 1) of a table; empty outside it.
template <size_t N>
std::u16string PhraseOf(const char* const (&table)[N], int value)
{
    return value >= 1 && static_cast<size_t>(value) <= N ? Phrase(table[value - 1]) : std::u16string();
}

constexpr const char* kGeneralCaptions[ContactGeneralPage::FieldCount]
    = { "custom nickname", "nickname", "status msg", "userid", "device" };
constexpr const char* kAboutCaptions[ContactAboutPage::FieldCount]
    = { "first name", "middle name", "surname", "relationship status", "gender", "age", "local time", "dob" };

}

template <size_t N>
CaptionedFields<N>::CaptionedFields(HWND parent, const char* const (&captions)[N], size_t editable, const char* cue)
{
    for (size_t i = 0; i < N; ++i) {
        labels[i] = std::make_unique<ScrollingLabel>(parent, Phrase(captions[i]).c_str(), false);
        values[i]
            = i == editable ? std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, cue, false) : ReadOnlyField(parent);
    }
}

ContactProfilePage::ContactProfilePage(ContactProfileWindow* window)
    : ScrollPanelPage(window)
    , m_window(window)
{
}

// --- General ---

ContactGeneralPage::ContactGeneralPage(ContactProfileWindow* window)
    : ContactProfilePage(window)
    , m_avatar(std::make_unique<ImageControl>(panel->hwnd(), u""))
    , m_fields(panel->hwnd(), kGeneralCaptions, CustomNickname, "none")
{
    HWND parent = panel->hwnd();
    SendMessageW(FieldEdit(CustomNickname).hwnd(), EM_LIMITTEXT, kNicknameLimit, 0);
    m_tagsLabel = std::make_unique<ScrollingLabel>(parent, Phrase("tags").c_str(), false);
    m_tags = ProfileLineList(parent);
    Layout();
    FinishPanel();
    Fill();
}

void ContactGeneralPage::Layout()
{
    panel->ResetRows();
    // The picture's own height, not the row it was given last time: that would keep it one row.
    panel->AddRowsFor(m_avatar->hwnd(), m_avatar->GetPreferredHeight());
    panel->AddGap();
    for (size_t i = 0; i < FieldCount; ++i) {
        panel->AddCaptioned(m_fields.labels[i]->hwnd(), m_fields.values[i]->hwnd());
        panel->AddGap(3);
    }
    const int32_t tagRows = std::max<int32_t>(1, static_cast<int32_t>(m_tags->GetRows().size()));
    panel->AddCaptioned(m_tagsLabel->hwnd(), m_tags->hwnd(), tagRows);
    panel->AddGap(3);
    panel->EnableSip();
}

void ContactGeneralPage::Fill()
{
    ContactHandle contact = m_window->Contact();
    if (!contact)
        return;
    const ContactData data = ContactDataOf(contact);
    ServiceData service = ServiceDataOf(data.service);
    std::u16string serviceName = Phrase("application name");
    std::u16string device;
    if (service.type) {
        ServiceTypeData type = ServiceTypeDataOf(service.type);
        // The network as the server names it, as the service menu and the rows name it.
        serviceName = Utf8ToWide(type.code ? type.code : "");
    } else {
        device = PhraseOf(kDevices, data.deviceType);
    }
    const std::string userName = data.userName ? data.userName : "";
    const std::u16string userId
        = serviceName + u": " + Utf8StringToWide(userName.empty() ? std::to_string(data.id) : userName);
    m_avatar->SetContact(contact);
    // A refresh never overwrites what the user is typing.
    if (contact != m_shown) {
        m_shown = contact;
        SetText(FieldEdit(CustomNickname), Utf8ToWide(data.customNickname ? data.customNickname : ""));
    }
    SetText(FieldEdit(Nickname), Utf8ToWide(data.nickname ? data.nickname : ""));
    SetText(FieldEdit(StatusMessage), Utf8ToWide(data.statusMessage ? data.statusMessage : ""));
    SetText(FieldEdit(UserId), userId);
    SetText(FieldEdit(Device), device);

    const int32_t own = static_cast<int32_t>(QV_GetVariantLong(kVariantPrivileges));
    const bool staff = (own & 0x1000) || (own & 0x200000);
    m_tags->SetSelection(0);
    m_tags->GetRows().clear();
    for (const PrivilegeTag& tag : kPrivilegeTags) {
        if ((data.privileges & tag.bit) && (!tag.staffOnly || staff))
            AddProfileLine(*m_tags, Phrase(tag.phrase), false);
    }
    m_tags->Refresh();
    Layout();
}

void ContactGeneralPage::Apply()
{
    if (!m_window->Contact())
        return;
    WCHAR text[kNicknameLimit + 1] {};
    GetWindowTextW(FieldEdit(CustomNickname).hwnd(), text, kNicknameLimit + 1);
    QV_SetCustomNicknameForContact(m_window->Contact(), WideToUtf8(text).c_str());
}

void ContactGeneralPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    // The avatar's height may have changed.
    if (code == 0 && control == m_avatar->hwnd())
        Layout();
}

// --- About me ---

ContactAboutPage::ContactAboutPage(ContactProfileWindow* window)
    : ContactProfilePage(window)
    , m_fields(panel->hwnd(), kAboutCaptions)
{
    HWND parent = panel->hwnd();
    m_lookingForLabel = std::make_unique<ScrollingLabel>(parent, Phrase("looking for").c_str(), false);
    for (size_t i = 0; i < 4; ++i) {
        m_lookingFor[i] = std::make_unique<CheckBox>(parent, Phrase(kLookingFor[i]).c_str());
        m_lookingFor[i]->SetLocked(true);
    }
    m_about = std::make_unique<EditControl>(parent, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, nullptr, false);
    m_viewMap = std::make_unique<PushButton>(parent, Phrase("view map").c_str());
    m_hometownField = ReadOnlyField(parent);
    m_websites = ProfileLineList(parent);
    m_tags = ProfileLineList(parent);
    m_hometown.size = sizeof m_hometown;
    Layout();
    FinishPanel();
    Fill();
}

void ContactAboutPage::Layout()
{
    panel->ResetRows();
    auto pair = [&](HWND caption, HWND value, int32_t gaps) {
        panel->AddRowPair(caption, value, kCaptionWidth, kValueWidth, 0);
        if (gaps)
            panel->AddGap(gaps);
    };
    auto field = [&](Field entry, int32_t gaps) {
        pair(m_fields.labels[entry]->hwnd(), m_fields.values[entry]->hwnd(), gaps);
    };
    field(FirstName, 1);
    field(MiddleName, 1);
    field(Surname, 3);
    field(Gender, 3);
    field(Relationship, 3);
    pair(m_lookingForLabel->hwnd(), m_lookingFor[0]->hwnd(), 0);
    pair(nullptr, m_lookingFor[1]->hwnd(), 0);
    pair(nullptr, m_lookingFor[2]->hwnd(), 0);
    pair(nullptr, m_lookingFor[3]->hwnd(), 4);
    field(Dob, 3);
    field(Age, 3);
    field(LocalTime, 0);
    panel->AddHeading(Phrase("hometown").c_str());
    panel->AddRowPair(m_hometownField->hwnd(), m_viewMap->hwnd(), 64, 30, 2);
    panel->AddHeading(Phrase("about me").c_str());
    panel->AddRow(m_about->hwnd(), 3);
    panel->AddHeading(Phrase("tags").c_str());
    panel->AddRow(m_tags->hwnd(), 6);
    panel->AddHeading(Phrase("websites").c_str());
    panel->AddRow(m_websites->hwnd(), 6);
}

void ContactAboutPage::Fill()
{
    m_hometown = LocationData {};
    m_hometown.size = sizeof m_hometown;
    m_tags->GetRows().clear();
    m_websites->GetRows().clear();
    for (auto& box : m_lookingFor)
        box->SetChecked(false);
    for (auto& value : m_fields.values)
        SetText(*value, u"");
    SetText(*m_about, u"");
    SetText(*m_hometownField, u"");
    EnableWindow(m_viewMap->hwnd(), FALSE);

    const ContactData data = ContactDataOf(m_window->Contact());
    DataMapHandle userData = data.userData;
    if (!userData) {
        m_tags->Refresh();
        m_websites->Refresh();
        return;
    }
    std::string first, middle, surname, home, about, tags, urls;
    int sex = 0, relationship = 0, after = 0, day = 0, month = 0, year = 0, flags = 0, offset = kNoOffset;
    ReadProfileString(userData, first, "name1");
    ReadProfileString(userData, middle, "name2");
    ReadProfileString(userData, surname, "name3");
    ReadProfileString(userData, home, "home");
    ReadProfileString(userData, about, "about");
    ReadProfileString(userData, tags, "tags");
    ReadProfileString(userData, urls, "urls");
    ReadProfileInt(userData, sex, "sex");
    ReadProfileInt(userData, relationship, "relstatus");
    ReadProfileInt(userData, after, "after");
    ReadProfileInt(userData, day, "dob_d");
    ReadProfileInt(userData, month, "dob_m");
    ReadProfileInt(userData, year, "dob_y");
    ReadProfileInt(userData, flags, "dob_flags");
    ReadProfileInt(userData, offset, "utc_offset");

    for (size_t bit = 0; bit < 4; ++bit)
        m_lookingFor[bit]->SetChecked(after & (1 << bit));
    if (!home.empty()) {
        QV_GetLocationData(OwnedDataMap::FromBytes(home).Get(), &m_hometown);
        SetText(*m_hometownField, AddressText(m_hometown));
        const uint32_t both = kLocationMaskLatitude | kLocationMaskLongitude;
        EnableWindow(m_viewMap->hwnd(), (m_hometown.mask & both) == both);
    }
    SetText(FieldEdit(Gender), PhraseOf(kGenderPhrases, sex));
    SetText(FieldEdit(Relationship), PhraseOf(kRelationshipPhrases, relationship));
    SetText(FieldEdit(FirstName), Utf8StringToWide(first));
    SetText(FieldEdit(MiddleName), Utf8StringToWide(middle));
    SetText(FieldEdit(Surname), Utf8StringToWide(surname));
    SetText(*m_about, Utf8StringToWide(about));

    const bool yearPrivate = flags & 1;
    const bool datePrivate = flags & 2;
    if (!datePrivate && day > 0 && month > 0) {
        SYSTEMTIME birthday {};
        birthday.wDay = static_cast<WORD>(day);
        birthday.wMonth = static_cast<WORD>(month);
        // Without a year, one that has every day (29 February included).
        birthday.wYear = static_cast<WORD>(year && !yearPrivate ? year : 2000);
        WCHAR text[81] {};
        if (year == 0 || yearPrivate)
            GetDateFormatW(LOCALE_USER_DEFAULT, 0, &birthday, u"d MMMM", text, 81);
        else
            GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &birthday, nullptr, text, 81);
        SetText(FieldEdit(Dob), text);
    }
    if (!yearPrivate && day > 0 && month > 0 && year > 0) {
        SYSTEMTIME now {};
        GetLocalTime(&now);
        int age = now.wYear - year;
        // Before this year's birthday (a 29 February one counts from 1 March in other years).
        const int birthdayMonth = month, birthdayDay = day;
        if (now.wMonth < birthdayMonth || (now.wMonth == birthdayMonth && now.wDay < birthdayDay))
            --age;
        SetText(FieldEdit(Age), Utf8StringToWide(std::to_string(age)));
    }
    if (offset != kNoOffset) {
        SYSTEMTIME utc {};
        GetSystemTime(&utc);
        FILETIME file {};
        SystemTimeToFileTime(&utc, &file);
        ULARGE_INTEGER ticks {};
        ticks.LowPart = file.dwLowDateTime;
        ticks.HighPart = file.dwHighDateTime;
        ticks.QuadPart += static_cast<int64_t>(offset) * 600000000LL;
        file.dwLowDateTime = ticks.LowPart;
        file.dwHighDateTime = ticks.HighPart;
        SYSTEMTIME local {};
        FileTimeToSystemTime(&file, &local);
        WCHAR text[81] {};
        GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, text, 81);
        SetText(FieldEdit(LocalTime), text);
    }
    FillProfileLines(*m_tags, tags, false);
    FillProfileLines(*m_websites, urls, false);
}

void ContactAboutPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    if (code == 0 && control == m_viewMap->hwnd())
        ShowLocationDetails(m_hometown);
}

// --- Location ---

ContactLocationPage::ContactLocationPage(ContactProfileWindow* window)
    : ContactProfilePage(window)
{
    HWND parent = panel->hwnd();
    m_map = std::make_unique<MapView>(parent, false);
    m_address = std::make_unique<EditControl>(
        parent, ES_CENTER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN, nullptr, false);
    // The address takes a strip two lines tall under the map.
    const int32_t strip = 2 * panel->RowHeight();
    LayoutSpec mapSpec;
    mapSpec.bottom = -strip;
    panel->Layout().Place(m_map->hwnd(), mapSpec);
    LayoutSpec addressSpec;
    addressSpec.top = -strip;
    panel->Layout().Place(m_address->hwnd(), addressSpec);
    panel->Layout().Layout(true);
    FinishPanel();
    Fill();
}

void ContactLocationPage::Fill()
{
    SetText(*m_address, Phrase("unknown"));
    ContactHandle contact = m_window->Contact();
    if (!contact)
        return;
    m_map->ShowContact(contact);
    m_map->Invalidate(false);
    const ContactData data = ContactDataOf(contact);
    LocationData location {};
    location.size = sizeof location;
    if (data.userData && QV_GetLocationData(data.userData, &location)) {
        const std::u16string address = AddressText(location);
        if (!address.empty())
            SetText(*m_address, address);
    }
}
