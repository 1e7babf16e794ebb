#pragma once

#include "HeldHandle.h"

#include <cstdint>
#include <map>
#include <vector>

// The messages the user has not seen yet, per group (by target) and per contact (by sender),
// in order of arrival. Each listed message holds one reference; the keys hold none. The total
// is mirrored in the variant "messages.unread".
class UnreadLists {
public:
    UnreadLists() = default;
    UnreadLists(const UnreadLists&) = delete;
    UnreadLists& operator=(const UnreadLists&) = delete;
    ~UnreadLists();

    void Add(HandleBlock* message);
    int32_t Count(HandleBlock* key, bool isGroup) const;
    // Writes up to room keys whose lists are not empty, in handle order; returns how many.
    uint32_t WriteKeys(bool groups, HandleBlock** out, uint32_t room) const;
    // Writes up to room messages of the key, oldest first, marking each read. With remove the
    // key's whole list goes and the written handles carry the caller's references.
    uint32_t TakeMessages(HandleBlock* key, bool isGroup, HandleBlock** out, uint32_t room, bool remove);
    // Releases every listed message; the keys stay with empty lists.
    void Prune();
    int32_t Total() const { return m_total; }

private:
    using Lists = std::map<HandleBlock*, std::vector<OwnedMessage>>;

    Lists& ListsOf(bool isGroup) { return isGroup ? m_groups : m_contacts; }
    const Lists& ListsOf(bool isGroup) const { return isGroup ? m_groups : m_contacts; }
    void PublishTotal() const;

    Lists m_groups;
    Lists m_contacts;
    int32_t m_total { 0 };
};

// Releases every unread message and publishes a total of 0 (shutdown, user change, cleanup).
void PruneUnreadLists();
