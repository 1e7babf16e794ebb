#include "ContactGroupRequests.h"

#include "Session.h"

#include <api/Api.h>

BlockRequest::BlockRequest(const Packet& packet, Session& session, uint64_t contactId, int32_t kinds, bool block)
    : Request(packet)
    , m_session(session)
    , m_contactId(contactId)
    , m_kinds(kinds)
    , m_block(block)
{
}

bool BlockRequest::OnResult(int64_t code, const char*)
{
    if (code != 0)
        return true;
    const OwnedContact contact = m_session.Contacts().ForId(m_contactId);
    ContactData record = ContactDataOf(contact.Get());
    const int32_t blocked = m_block ? (record.blocked | m_kinds) : (record.blocked & ~m_kinds);
    m_session.Blocked().Set(m_contactId, blocked != 0);
    ContactData change {};
    change.size = sizeof change;
    change.mask = kContactMaskBlocked;
    change.blocked = blocked;
    QV_SetContactData(contact.Get(), &change, 0);
    QV_EventRaise(kEventBlockedChanged, nullptr);
    return true;
}

bool ContactAddResponseRequest::OnResult(int64_t code, const char*)
{
    if (code != 0)
        return true;
    if (const uint64_t bridgeId = RequestPacket().GetHeaderUInt64("Bridge-Id")) {
        if (BridgeDirectory* bridges = m_session.Bridges())
            bridges->ForgetFriendRequest(bridgeId, RequestPacket().GetHeaderUInt64("Response-Id"));
    } else
        m_session.UnansweredContactRequests().Remove(RequestPacket().GetHeaderUInt64("Source-Id"));
    return true;
}

bool RemoveContactRequest::OnResult(int64_t code, const char*)
{
    if (code == 0)
        QV_RemoveGroupMember(OwnedGroup(QV_GetGroup(0, 1)).Get(), m_contact.Get());
    return true;
}

bool LeaveGroupRequest::OnResult(int64_t code, const char*)
{
    if (code == 0) {
        QV_DeleteGroup(QV_GetGroupID(m_group.Get()));
        return true;
    }
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskState;
    record.state = 0;
    QV_SetGroupData(m_group.Get(), &record);
    return true;
}
