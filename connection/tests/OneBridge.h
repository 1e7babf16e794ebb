// The bridges as the bridge manager would answer for one bridge, id 7, on a given service;
// its contacts are made on demand.
#pragma once

#include "BridgeDirectory.h"

#include <api/Api.h>

#include <map>
#include <string>

class OneBridge : public BridgeDirectory {
public:
    static constexpr uint64_t kId = 7;

    explicit OneBridge(ServiceHandle service)
        : m_service(service)
    {
    }
    ~OneBridge() override { Forget(); }

    // Lets go of the contacts made so far.
    void Forget()
    {
        for (auto& [name, contact] : m_contacts)
            QV_ReleaseContact(contact);
        m_contacts.clear();
    }

    uint64_t BridgeIdForService(ServiceHandle service) const override { return service == m_service ? kId : 0; }
    ServiceHandle ServiceForBridgeId(uint64_t id) const override { return id == kId ? m_service : nullptr; }
    ContactHandle ContactByUsername(uint64_t id, uint64_t, const std::string& userName) override
    {
        if (id != kId)
            return nullptr;
        ContactHandle& contact = m_contacts[userName];
        if (!contact) {
            ContactData record {};
            record.size = sizeof record;
            record.mask = kContactMaskService | kContactMaskUserName;
            record.service = m_service;
            record.userName = userName.c_str();
            contact = QV_CreateContact(&record);
        }
        return QV_DuplicateContactHandle(contact);
    }

    GroupHandle GroupChat(uint64_t, uint64_t) const override { return nullptr; }
    void OnBridgeEntry(uint64_t, std::string_view) override { }
    void ForgetFriendRequest(uint64_t, uint64_t) override { }

    ContactHandle Contact(const std::string& userName) const { return m_contacts.at(userName); }

private:
    ServiceHandle m_service { nullptr };
    std::map<std::string, ContactHandle> m_contacts;
};
