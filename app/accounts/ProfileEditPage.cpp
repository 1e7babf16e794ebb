#include "accounts/ProfileEditPage.h"

#include "accounts/ProfileVisibility.h"
#include "contacts/ProfileFields.h"
#include "contacts/ProfileLineItem.h"
#include "map/GeotagWizard.h"
#include <language/Phrase.h>

#include <toolkit/TabbedForm.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kSection = kProfileSection;
// Characters read back from an edit.
constexpr int kReadLimit = 512;
constexpr int kFieldLimit = 100;
// The year chooser lists this many years, the newest twelve years before the current one.
constexpr int kYears = 78;
constexpr int kYoungest = 12;

constexpr const char* kBoxPhrases[ProfileEditPage::BoxCount]
    = { "friendship", "dating", "relationship", "networking", "hide dob", "hide age" };
constexpr const char* kNameKeys[ProfileEditPage::NameCount] = { "name1", "name2", "name3" };
constexpr const char* kNameCaptions[ProfileEditPage::NameCount] = { "first name", "middle name", "surname" };
constexpr const char* kDobKeys[ProfileEditPage::DobCount] = { "dob_d", "dob_m", "dob_y" };

std::u16string Decimal(int value)
{
    return Utf8StringToWide(std::to_string(value));
}

void SetText(EditControl& edit, const std::u16string& text)
{
    SetWindowTextW(edit.hwnd(), text.c_str());
}

int Selected(ComboBox& chooser)
{
    return static_cast<int>(SendMessageW(chooser.hwnd(), CB_GETCURSEL, 0, 0));
}

void Select(ComboBox& chooser, int index)
{
    const int count = static_cast<int>(SendMessageW(chooser.hwnd(), CB_GETCOUNT, 0, 0));
    SendMessageW(chooser.hwnd(), CB_SETCURSEL, index >= 0 && index < count ? index : 0, 0);
}

void AddEntry(ComboBox& chooser, const std::u16string& text)
{
    SendMessageW(chooser.hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::unique_ptr<EditControl> Edit(HWND parent, DWORD style, int limit)
{
    auto edit = std::make_unique<EditControl>(parent, style, nullptr, false);
    SendMessageW(edit->hwnd(), EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    return edit;
}

std::unique_ptr<ScrollingLabel> Label(HWND parent, const char* key)
{
    return std::make_unique<ScrollingLabel>(parent, Phrase(key).c_str(), false);
}

std::string ReadEntry(DataMapHandle userData, const char* key)
{
    std::string value;
    ReadProfileString(userData, value, key);
    return value;
}

int ReadNumber(DataMapHandle userData, const char* key)
{
    int value = 0;
    ReadProfileInt(userData, value, key);
    return value;
}

void WriteEntry(DataMapHandle map, const char* key, const std::string& value)
{
    const char* bytes = value.data();
    QV_SetNestedAttribute(map, key, &bytes, static_cast<int32_t>(value.size()));
}

// A number, or an empty value for none.
std::string NumberOrEmpty(int value)
{
    return value ? std::to_string(value) : std::string();
}

std::string Encoding(DataMapHandle map)
{
    std::string bytes(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, bytes.data());
    return bytes;
}

// The rows' texts as a map keyed "0", "1", ... in order, empty texts left out.
std::string EncodeLines(ListControl& list)
{
    OwnedDataMap lines = OwnedDataMap::New();
    int key = 0;
    for (const SharedHandle<ListItem>& row : list.GetRows()) {
        const std::u16string& text = static_cast<ProfileLineItem*>(row.Get())->Text();
        if (text.empty())
            continue;
        QV_SetDataMapString(lines.Get(), std::to_string(key++).c_str(), WideToUtf8(text).c_str());
    }
    return Encoding(lines.Get());
}

int64_t Minutes(const SYSTEMTIME& time)
{
    FILETIME file {};
    SystemTimeToFileTime(&time, &file);
    const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<int64_t>(ticks / 600000000ULL);
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysIn(int month, int year)
{
    if (month == 2)
        return year && IsLeapYear(year) ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return 30;
    return 31;
}

}

ProfileEditPage::ProfileEditPage(TabbedForm* host)
    : ScrollPanelPage(host)
    , m_ownContact(OwnPrimaryContact())
{
    HWND parent = panel->hwnd();
    m_visibility = std::make_unique<VisibilityChooser>(parent, kSection);
    for (auto& name : m_names)
        name = Edit(parent, ES_AUTOHSCROLL, kFieldLimit);
    m_editGeotagButton = std::make_unique<PushButton>(parent, Phrase("edit geotag").c_str());
    m_hometownField = Edit(parent, ES_AUTOHSCROLL | ES_READONLY, kFieldLimit);
    m_relationshipChooser = std::make_unique<ComboBox>(parent);
    AddEntry(*m_relationshipChooser, u"");
    for (const char* key : kRelationshipPhrases)
        AddEntry(*m_relationshipChooser, Phrase(key));
    m_genderChooser = std::make_unique<ComboBox>(parent);
    AddEntry(*m_genderChooser, u"");
    for (const char* key : kGenderPhrases)
        AddEntry(*m_genderChooser, Phrase(key));
    m_aboutEdit = Edit(parent, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, kReadLimit);
    m_ageField = Edit(parent, ES_READONLY, kFieldLimit);
    for (size_t i = 0; i < BoxCount; ++i)
        m_boxes[i] = std::make_unique<CheckBox>(parent, Phrase(kBoxPhrases[i]).c_str());
    // Each starts with an empty entry for none.
    for (auto& chooser : m_dob) {
        chooser = std::make_unique<ComboBox>(parent);
        AddEntry(*chooser, u"");
    }
    for (int day = 1; day <= 31; ++day)
        AddEntry(*m_dob[DobDay], Decimal(day));
    for (LCTYPE month = 0; month < 12; ++month) {
        WCHAR name[80] {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + month, name, 80);
        AddEntry(*m_dob[DobMonth], name);
    }
    SYSTEMTIME now {};
    GetLocalTime(&now);
    m_yearBase = now.wYear - kYoungest;
    for (int i = 1; i <= kYears; ++i)
        AddEntry(*m_dob[DobYear], Decimal(m_yearBase - i));
    m_websites.add = std::make_unique<PushButton>(parent, Phrase("add").c_str());
    m_websites.edit = Edit(parent, ES_AUTOHSCROLL, kFieldLimit);
    m_websites.list = ProfileLineList(parent);
    m_tags.edit = Edit(parent, ES_AUTOHSCROLL, kFieldLimit);
    m_tags.add = std::make_unique<PushButton>(parent, Phrase("add").c_str());
    m_tags.list = ProfileLineList(parent);
    m_hometown.size = sizeof m_hometown;
    AddRows();
    FinishPanel();
    Fill();
}

void ProfileEditPage::AddRows()
{
    constexpr int32_t kLeft = 40, kRight = 56, kEdit = 64, kButton = 30, kGap = 2;
    // The captions are made here, beside what they name; they only have to live as long as the page.
    auto pair = [&](const char* caption, HWND right, int32_t gaps) {
        HWND left = nullptr;
        if (caption) {
            m_captions.push_back(Label(panel->hwnd(), caption));
            left = m_captions.back()->hwnd();
        }
        panel->AddRowPair(left, right, kLeft, kRight, 0);
        if (gaps)
            panel->AddGap(gaps);
    };
    auto editPair = [&](EditControl& edit, PushButton& button) {
        panel->AddRowPair(edit.hwnd(), button.hwnd(), kEdit, kButton, kGap);
    };
    for (size_t i = 0; i < NameCount; ++i)
        pair(kNameCaptions[i], m_names[i]->hwnd(), i == Family ? 4 : 1);
    pair("gender", m_genderChooser->hwnd(), 4);
    pair("relationship status", m_relationshipChooser->hwnd(), 4);
    pair("looking for", m_boxes[Friendship]->hwnd(), 0);
    pair(nullptr, m_boxes[Dating]->hwnd(), 0);
    pair(nullptr, m_boxes[RelationshipBox]->hwnd(), 0);
    pair(nullptr, m_boxes[Networking]->hwnd(), 4);
    for (size_t i = 0; i < DobCount; ++i)
        pair(i == DobDay ? "dob" : nullptr, m_dob[i]->hwnd(), i == DobYear ? 4 : 1);
    pair("age", m_ageField->hwnd(), 0);
    panel->AddHeading(Phrase("hometown").c_str());
    editPair(*m_hometownField, *m_editGeotagButton);
    panel->AddHeading(Phrase("about me").c_str());
    panel->AddRow(m_aboutEdit->hwnd(), 3);
    for (LineEditor* lines : { &m_tags, &m_websites }) {
        panel->AddHeading(Phrase(lines->heading).c_str());
        editPair(*lines->edit, *lines->add);
        panel->AddGap();
        panel->AddRow(lines->list->hwnd(), 6);
    }
    m_visibility->AddTo(*panel);
    panel->AddRow(m_boxes[HideDob]->hwnd());
    panel->AddGap();
    panel->AddRow(m_boxes[HideAge]->hwnd());
    panel->AddGap();
    panel->EnableSip();
}

void ProfileEditPage::Fill()
{
    const uint32_t size = m_hometown.size;
    m_hometown = LocationData {};
    m_hometown.size = size;
    for (auto& box : m_boxes)
        box->SetChecked(false);
    for (ComboBox* chooser : { &m_visibility->Chooser(), m_relationshipChooser.get(), m_genderChooser.get(),
                               &Day(), &Month(), &Year() })
        Select(*chooser, 0);
    for (EditControl* edit : { &FirstName(), &MiddleName(), &Surname(), m_aboutEdit.get(), m_ageField.get(),
                               m_hometownField.get() })
        SetText(*edit, u"");

    m_visibility->Load();

    DataMapHandle userData = OwnUserData();
    if (userData) {
        const int after = ReadNumber(userData, "after");
        for (size_t box = Friendship; box <= Networking; ++box)
            m_boxes[box]->SetChecked(after & (1 << (box - Friendship)));
        Select(*m_genderChooser, ReadNumber(userData, "sex"));
        Select(*m_relationshipChooser, ReadNumber(userData, "relstatus"));
        for (size_t i = 0; i < NameCount; ++i)
            SetText(*m_names[i], Utf8StringToWide(ReadEntry(userData, kNameKeys[i])));
        SetText(*m_aboutEdit, Utf8StringToWide(ReadEntry(userData, "about")));
        const std::string home = ReadEntry(userData, "home");
        if (!home.empty()) {
            QV_GetLocationData(OwnedDataMap::FromBytes(home).Get(), &m_hometown);
            ShowHometown();
        }
        for (size_t i = 0; i < DobCount; ++i) {
            const int value = ReadNumber(userData, kDobKeys[i]);
            // The year chooser lists the years newest first.
            Select(*m_dob[i], i == DobYear && value ? m_yearBase - value : value);
        }
        const int flags = ReadNumber(userData, "dob_flags");
        m_boxes[HideDob]->SetChecked(flags & 2);
        m_boxes[HideAge]->SetChecked(flags & 1);
    }
    UpdateDays();
    UpdateAge();
    for (LineEditor* lines : { &m_tags, &m_websites }) {
        lines->list->GetRows().clear();
        FillProfileLines(*lines->list, userData ? ReadEntry(userData, lines->key) : std::string(), true);
    }
}

DataMapHandle ProfileEditPage::OwnUserData() const
{
    if (!m_ownContact)
        return nullptr;
    ContactData data = ContactDataOf(m_ownContact.Get());
    return data.userData;
}

void ProfileEditPage::ShowHometown()
{
    SetText(*m_hometownField, AddressText(m_hometown));
}

int ProfileEditPage::DobValue(DobPart part)
{
    const int index = Selected(*m_dob[part]);
    if (index <= 0)
        return 0;
    return part == DobYear ? m_yearBase - index : index;
}

void ProfileEditPage::UpdateDays()
{
    const int days = DaysIn(DobValue(DobMonth), DobValue(DobYear));
    ComboBox& chooser = Day();
    const int selected = Selected(chooser);
    int count = static_cast<int>(SendMessageW(chooser.hwnd(), CB_GETCOUNT, 0, 0));
    while (count < days + 1)
        AddEntry(chooser, Decimal(count++));
    while (count > days + 1)
        SendMessageW(chooser.hwnd(), CB_DELETESTRING, static_cast<WPARAM>(--count), 0);
    // A day the month no longer has becomes its last day.
    if (selected > days)
        Select(chooser, days);
}

void ProfileEditPage::UpdateAge()
{
    const int day = DobValue(DobDay);
    const int month = DobValue(DobMonth);
    const int year = DobValue(DobYear);
    if (!day || !month || !year) {
        SetText(*m_ageField, u"");
        return;
    }
    SYSTEMTIME now {};
    GetLocalTime(&now);
    int age = now.wYear - year;
    SYSTEMTIME birthday = now;
    birthday.wMonth = static_cast<WORD>(month);
    birthday.wDay = static_cast<WORD>(day);
    birthday.wHour = birthday.wMinute = birthday.wSecond = birthday.wMilliseconds = 0;
    // 29 February outside a leap year counts from 1 March.
    if (month == 2 && day == 29 && !IsLeapYear(now.wYear)) {
        birthday.wMonth = 3;
        birthday.wDay = 1;
    }
    FILETIME birthdayTime {}, nowTime {};
    SystemTimeToFileTime(&birthday, &birthdayTime);
    SystemTimeToFileTime(&now, &nowTime);
    if (CompareFileTime(&birthdayTime, &nowTime) > 0)
        --age;
    SetText(*m_ageField, Decimal(age));
}

void ProfileEditPage::Apply()
{
    DataMapHandle userData = OwnUserData();
    if (userData) {
        OwnedDataMap map = OwnedDataMap::New();
        for (size_t i = 0; i < NameCount; ++i)
            WriteEntry(map.Get(), kNameKeys[i], WideToUtf8(WindowText(m_names[i].get(), kReadLimit)));
        // No hometown set: an empty value, not an empty location.
        std::string home;
        if (m_hometown.mask) {
            OwnedDataMap location = OwnedDataMap::New();
            QV_SetLocationData(location.Get(), &m_hometown, 1);
            home = Encoding(location.Get());
        }
        WriteEntry(map.Get(), "home", home);
        WriteEntry(map.Get(), "about", WideToUtf8(WindowText(m_aboutEdit.get(), kReadLimit)));
        WriteEntry(map.Get(), "sex", NumberOrEmpty(std::max(0, Selected(*m_genderChooser))));
        WriteEntry(map.Get(), "relstatus", NumberOrEmpty(std::max(0, Selected(*m_relationshipChooser))));
        int after = 0;
        for (size_t box = Friendship; box <= Networking; ++box)
            after |= m_boxes[box]->IsChecked() ? 1 << (box - Friendship) : 0;
        WriteEntry(map.Get(), "after", NumberOrEmpty(after));
        for (size_t i = 0; i < DobCount; ++i)
            WriteEntry(map.Get(), kDobKeys[i], NumberOrEmpty(DobValue(static_cast<DobPart>(i))));
        const int flags = (m_boxes[HideDob]->IsChecked() ? 2 : 0) | (m_boxes[HideAge]->IsChecked() ? 1 : 0);
        WriteEntry(map.Get(), "dob_flags", NumberOrEmpty(flags));
        SYSTEMTIME local {}, utc {};
        GetLocalTime(&local);
        GetSystemTime(&utc);
        WriteEntry(map.Get(), "utc_offset", std::to_string(Minutes(local) - Minutes(utc)));
        for (LineEditor* lines : { &m_tags, &m_websites }) {
            if (!lines->list->GetRows().empty())
                WriteEntry(map.Get(), lines->key, EncodeLines(*lines->list));
        }
        QV_SetUserDataSection(kSection, map.Get());
    }
    m_visibility->Store();
}

void ProfileEditPage::AddLine(LineEditor& lines)
{
    const std::string text = WideToUtf8(WindowText(lines.edit.get(), kReadLimit));
    if (text.empty())
        return;
    AddProfileLine(*lines.list, Utf8StringToWide(text), true);
    lines.list->Refresh();
    SetText(*lines.edit, u"");
    SetFocus(lines.edit->hwnd());
}

void ProfileEditPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    if (code == CBN_SELCHANGE) {
        if (control == Month().hwnd() || control == Year().hwnd())
            UpdateDays();
        if (control == Day().hwnd() || control == Month().hwnd() || control == Year().hwnd())
            UpdateAge();
        return;
    }
    if (code != 0)
        return;
    for (LineEditor* lines : { &m_tags, &m_websites }) {
        if (control == lines->add->hwnd())
            AddLine(*lines);
    }
    if (control == m_editGeotagButton->hwnd()) {
        RunGeotagWizard(host->hwnd(), &m_hometown);
        ShowHometown();
    }
}
