#pragma once

#include "HeldHandle.h"
#include "LazyNotifier.h"

#include <api/Groups.h>

#include <string>
#include <vector>

// A group chat and its members. Member changes are told to subscribers with parameter 0,
// record changes with the group's handle.
class GroupObject {
public:
    explicit GroupObject(int64_t id = 0) : m_id(id) { }
    // Subscribers still attached hear the members go.
    virtual ~GroupObject();

    void Set(const GroupData& record, HandleBlock* self);
    void Get(GroupData& record) const;
    int64_t Id() const { return m_id; }

    void SetMember(HandleBlock* contact, int32_t value);
    bool GetMember(HandleBlock* contact, int32_t* value) const;
    void RemoveMember(HandleBlock* contact);
    void RemoveAllMembers();
    // Writes up to room members in handle order; returns how many were written.
    uint32_t WriteMembers(HandleBlock** out, int32_t* values, uint32_t room) const;
    uint32_t MemberCount() const { return static_cast<uint32_t>(m_members.size()); }
    // The member handles, for walks that may remove members as they go.
    std::vector<HandleBlock*> MemberHandles() const;
    Observable& Notifier() { return m_notifier.Get(); }

private:
    struct Member {
        OwnedContact contact;
        int32_t value { 0 };
    };

    void MirrorUserFlags() const;

    // Declared first so that it goes last: the handles are given back before subscribers are detached.
    LazyNotifier m_notifier;
    int64_t m_id { 0 };
    OwnedService m_service;
    std::string m_name;
    std::string m_description;
    // Ordered by handle address, found by halving; each member holds one reference to its
    // contact. The contact list's group holds every contact: a tree's node per member would
    // weigh four times as much.
    std::vector<Member> m_members;
    int32_t m_state { 0 };
    uint32_t m_userFlags { 0 };
    int32_t m_iconId { 0 };
    uint8_t m_avatarCached { 0 };
};
