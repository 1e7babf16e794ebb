#include "ContactDirectory.h"

#include <api/Contacts.h>

#include <algorithm>
#include <utility>
#include <vector>

OwnedContact ContactDirectory::ForId(uint64_t id)
{
    auto it = m_contacts.find(id);
    if (it == m_contacts.end()) {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskId | kContactMaskService;
        record.service = m_service;
        record.id = static_cast<int64_t>(id);
        record.onlineStatus = 100;
        it = m_contacts.emplace(id, OwnedContact(QV_CreateContact(&record))).first;
    }
    return OwnedContact(QV_DuplicateContactHandle(it->second.Get()));
}

OwnedContact ContactDirectory::Find(uint64_t id) const
{
    auto it = m_contacts.find(id);
    return OwnedContact(it == m_contacts.end() ? nullptr : QV_DuplicateContactHandle(it->second.Get()));
}

void ContactDirectory::MarkAllOffline()
{
    // In the order of their ids, so subscribers hear of them in the same order every time.
    std::vector<std::pair<uint64_t, HandleBlock*>> contacts;
    contacts.reserve(m_contacts.size());
    for (const auto& [id, contact] : m_contacts)
        contacts.emplace_back(id, contact.Get());
    std::sort(contacts.begin(), contacts.end());
    for (const auto& [id, contact] : contacts) {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskOnlineStatus;
        record.onlineStatus = 100;
        QV_SetContactData(contact, &record, 0);
    }
}
