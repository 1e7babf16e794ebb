#include "GroupObject.h"

#include "StoreText.h"
#include "UserProfile.h"

#include <api/Services.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The member of that handle in members ordered by handle, or where it would go.
template<class Members>
auto Place(Members& members, HandleBlock* contact)
{
    return std::lower_bound(members.begin(), members.end(), contact, [](const auto& member, HandleBlock* handle) {
        return std::less<HandleBlock*>()(member.contact.Get(), handle);
    });
}

}

GroupObject::~GroupObject()
{
    RemoveAllMembers();
}

void GroupObject::Set(const GroupData& record, HandleBlock* self)
{
    const uint32_t mask = record.mask;
    if (mask & kGroupMaskName)
        m_name = TextOf(record.name);
    if (mask & kGroupMaskState)
        m_state = record.state;
    if (mask & kGroupMaskService)
        m_service.Reset(AddReference(record.service));
    if (mask & kGroupMaskId)
        m_id = record.id;
    if (mask & kGroupMaskDescription)
        m_description = TextOf(record.description);
    if (mask & kGroupMaskIconId)
        m_iconId = record.iconId;
    if (mask & kGroupMaskAvatarCached)
        m_avatarCached = record.avatarCached;
    if (mask & kGroupMaskUserFlags) {
        m_userFlags = record.userFlags;
        MirrorUserFlags();
    }
    if (mask)
        m_notifier.Raise(self);
}

// The user's own settings of a group of the messaging service live in the profile on the
// server as "extgroup.<id>", so they follow the user to another phone.
void GroupObject::MirrorUserFlags() const
{
    if (!m_service)
        return;
    HandleBlock* primary = QV_GetPrimaryService();
    bool isPrimary = primary == m_service.Get();
    QV_ReleaseService(primary);
    if (!isPrimary)
        return;
    std::string path = "extgroup." + std::to_string(m_id);
    std::string value = m_userFlags ? std::to_string(m_userFlags) : std::string();
    SetUserDataAttribute(path, value);
    SendProfileUpdate("user_data." + path, value);
}

void GroupObject::Get(GroupData& record) const
{
    record.service = m_service.Get();
    record.id = m_id;
    record.name = m_name.c_str();
    record.state = m_state;
    record.description = m_description.c_str();
    record.memberCount = static_cast<int32_t>(m_members.size());
    record.userFlags = m_userFlags;
    record.iconId = m_iconId;
    record.avatarCached = m_avatarCached;
}

void GroupObject::SetMember(HandleBlock* contact, int32_t value)
{
    auto it = Place(m_members, contact);
    if (it == m_members.end() || it->contact.Get() != contact)
        it = m_members.insert(it, Member { OwnedContact(AddReference(contact)), 0 });
    it->value = value;
    m_notifier.Raise(nullptr);
}

bool GroupObject::GetMember(HandleBlock* contact, int32_t* value) const
{
    auto it = Place(m_members, contact);
    if (it == m_members.end() || it->contact.Get() != contact)
        return false;
    if (value)
        *value = it->value;
    return true;
}

void GroupObject::RemoveMember(HandleBlock* contact)
{
    auto it = Place(m_members, contact);
    if (it == m_members.end() || it->contact.Get() != contact)
        return;
    // Out of the set before the reference goes, so a subscriber never finds a dying member.
    Member member = std::move(*it);
    m_members.erase(it);
    member.contact.Reset();
    m_notifier.Raise(nullptr);
}

void GroupObject::RemoveAllMembers()
{
    std::vector<Member> members;
    members.swap(m_members);
    members.clear();
    m_notifier.Raise(nullptr);
}

uint32_t GroupObject::WriteMembers(HandleBlock** out, int32_t* values, uint32_t room) const
{
    uint32_t written = 0;
    for (auto it = m_members.begin(); it != m_members.end() && written < room; ++it, ++written) {
        if (out)
            out[written] = it->contact.Get();
        if (values)
            values[written] = it->value;
    }
    return written;
}

std::vector<HandleBlock*> GroupObject::MemberHandles() const
{
    std::vector<HandleBlock*> handles;
    handles.reserve(m_members.size());
    for (const Member& member : m_members)
        handles.push_back(member.contact.Get());
    return handles;
}
