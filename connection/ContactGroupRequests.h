// The requests that change the user's contacts and groups, each finished by the server's answer
// (or by 100 when it cannot be sent or the session ends).
#pragma once

#include "Request.h"

#include <api/OwnedHandle.h>

class Session;

// "IGNORE": on success the contact's blocked bits and the session's blocked set follow.
class BlockRequest : public Request {
public:
    BlockRequest(const Packet& packet, Session& session, uint64_t contactId, int32_t kinds, bool block);
    bool OnResult(int64_t code, const char* text) override;

private:
    Session& m_session;
    uint64_t m_contactId;
    int32_t m_kinds;
    bool m_block;
};

// "CONTACT ADD RESP" and a bridge's "BRIDGE CONTACT ADD RESP": on success the request answered
// is no longer pending.
class ContactAddResponseRequest : public Request {
public:
    ContactAddResponseRequest(const Packet& packet, Session& session) : Request(packet), m_session(session) { }
    bool OnResult(int64_t code, const char* text) override;

private:
    Session& m_session;
};

// "CONTACT UPDATE" with "Remove": on success the contact leaves the contact list.
class RemoveContactRequest : public Request {
public:
    RemoveContactRequest(const Packet& packet, OwnedContact contact) : Request(packet), m_contact(std::move(contact)) { }
    bool OnResult(int64_t code, const char* text) override;

private:
    OwnedContact m_contact;
};

// "GROUP UNSUB": on success the group goes from the store, otherwise its state is back to 0.
class LeaveGroupRequest : public Request {
public:
    LeaveGroupRequest(const Packet& packet, OwnedGroup group) : Request(packet), m_group(std::move(group)) { }
    bool OnResult(int64_t code, const char* text) override;

private:
    OwnedGroup m_group;
};
