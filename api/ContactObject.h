#pragma once

#include "HeldHandle.h"
#include "LazyNotifier.h"

#include <api/Contacts.h>

#include <array>
#include <string>
#include <string_view>

// One person (or bot) the user can talk to. The library never looks contacts up: finding one
// again by id is the messaging plug-in's business.
class ContactObject {
public:
    // Applies the masked fields; unless silent, a change is told to subscribers with the
    // contact's handle and then raised as "contact.changed".
    void Set(const ContactData& record, bool silent, HandleBlock* self);
    void Get(ContactData& record) const;

    int64_t Id() const { return m_id; }
    HandleBlock* Service() const { return m_service.Get(); }
    HandleBlock* UserData() const { return m_userData.Get(); }
    int32_t OnlineStatus() const { return m_onlineStatus; }
    std::string_view Key() const { return m_key.data(); }
    Observable& Notifier() { return m_notifier.Get(); }

private:
    void RecomputeKey();

    // Declared first so that it goes last: the handles are given back before subscribers are detached.
    LazyNotifier m_notifier;
    OwnedService m_service;
    int64_t m_id { 0 };
    std::string m_customNickname;
    std::string m_userName;
    std::string m_nickname;
    std::string m_statusMessage;
    int32_t m_onlineStatus { 0 };
    int32_t m_deviceType { 0 };
    OwnedDataMap m_userData;
    int32_t m_reservedValue { -1 };
    int32_t m_privileges { 0 };
    int32_t m_blocked { 0 };
    int32_t m_iconId { 0 };
    uint8_t m_avatarCached { 0 };
    // The key in hexadecimal, or empty: held in place, since every contact of a large roster has one.
    std::array<char, 33> m_key {};
    // What the key was made from: setting the same again makes the same key.
    std::string m_keySource;
};
