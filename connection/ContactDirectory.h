// The contacts of the user's own service that this session has met, by id: one reference each,
// held until the session goes. Bridged contacts live with their bridges.
#pragma once

#include <api/OwnedHandle.h>

#include <tsl/robin_map.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class ContactDirectory {
public:
    // Contacts made here belong to that service (borrowed: it outlives the directory).
    explicit ContactDirectory(ServiceHandle service) : m_service(service) { }
    ContactDirectory(const ContactDirectory&) = delete;
    ContactDirectory& operator=(const ContactDirectory&) = delete;

    // A new reference to the contact of that id, created (offline) when unknown.
    OwnedContact ForId(uint64_t id);
    // A new reference to the contact of that id, null when unknown.
    OwnedContact Find(uint64_t id) const;
    // The session ended: every known contact is shown offline.
    void MarkAllOffline();

private:
    ServiceHandle m_service { nullptr };
    // Every presence and message packet looks its sender up here: the ids and handles lie in the
    // table itself, so a lookup reads no node of its own; prime bucket counts spread ids that
    // share their low bits.
    tsl::robin_map<uint64_t, OwnedContact, std::hash<uint64_t>, std::equal_to<uint64_t>,
                   std::allocator<std::pair<uint64_t, OwnedContact>>, false, tsl::rh::prime_growth_policy>
        m_contacts;
};
