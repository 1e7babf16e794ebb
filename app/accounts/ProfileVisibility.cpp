#include "accounts/ProfileVisibility.h"

#include <language/Phrase.h>

#include <api/Profile.h>

#include <vector>

namespace {

constexpr const char* kVisibilityPhrases[] = { "noone", "contacts only", "groups and contacts", "everyone" };

struct Access {
    uint8_t contacts, groups, everyone;
};

constexpr Access kLevels[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 } };

}

int32_t ReadVisibility(const char* section)
{
    ACLData record {};
    record.size = sizeof record;
    if (!QV_GetACLData(section, &record))
        return 0;
    if (record.everyone)
        return 3;
    if (record.groups)
        return 2;
    return record.contacts ? 1 : 0;
}

void StoreVisibility(const char* section, int32_t level)
{
    if (level < 0 || level > 3)
        return;
    ACLData record {};
    record.size = sizeof record;
    if (!QV_GetACLData(section, &record))
        return;
    const Access& wanted = kLevels[level];
    if (record.contacts == wanted.contacts && record.groups == wanted.groups && record.everyone == wanted.everyone)
        return;
    // The user list goes back with the new rights: read it in full first.
    std::vector<uint64_t> ids(record.idCount);
    if (!ids.empty()) {
        record.ids = ids.data();
        QV_GetACLData(section, &record);
    }
    record.contacts = wanted.contacts;
    record.groups = wanted.groups;
    record.everyone = wanted.everyone;
    QV_SetACLData(section, &record);
}

VisibilityChooser::VisibilityChooser(HWND parent, const char* section)
    : m_section(section)
    , m_label(std::make_unique<StaticLabel>(parent, Phrase("choose who").c_str()))
    , m_chooser(std::make_unique<ComboBox>(parent))
{
    for (const char* key : kVisibilityPhrases)
        SendMessageW(m_chooser->hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Phrase(key).c_str()));
}

void VisibilityChooser::AddTo(ScrollPanel& panel)
{
    panel.AddHeading(Phrase("privacy options").c_str());
    panel.AddRow(m_label->hwnd());
    panel.AddRow(m_chooser->hwnd());
    panel.AddGap();
}

void VisibilityChooser::Load()
{
    SendMessageW(m_chooser->hwnd(), CB_SETCURSEL, static_cast<WPARAM>(ReadVisibility(m_section)), 0);
}

void VisibilityChooser::Store()
{
    StoreVisibility(m_section, static_cast<int32_t>(SendMessageW(m_chooser->hwnd(), CB_GETCURSEL, 0, 0)));
}
