#include "AvatarRequest.h"

#include "AvatarStore.h"
#include "Session.h"

#include <api/Contacts.h>
#include <api/Groups.h>

#include <memory>

AvatarRequest::AvatarRequest(Session& session, int64_t id, std::string version, bool isGroup, int32_t size)
    : UrlRequest(AvatarStore::Url(kHost, id, isGroup, size))
    , m_session(session)
    , m_id(id)
    , m_version(std::move(version))
    , m_isGroup(isGroup)
    , m_size(size)
{
}

void AvatarRequest::OnResponse(const Packet& answer)
{
    // An error page relayed by the server is no picture: storing it with the version would stop
    // the avatar from ever being asked for again.
    if (answer.GetHeaderInt("code") != 200)
        return;
    Packet reply;
    if (reply.Parse(answer.Body()) < 0 || reply.Body().empty())
        return;
    if (m_isGroup) {
        if (OwnedGroup group { QV_GetGroup(m_id, 0) })
            AvatarStore::StoreForService(m_session.PrimaryService(), group.Get(), "group" + std::to_string(m_id),
                m_version, reply.Body(), true);
        return;
    }
    if (OwnedContact contact = m_session.Contacts().Find(static_cast<uint64_t>(m_id)))
        AvatarStore::StoreForService(m_session.PrimaryService(), contact.Get(), std::to_string(m_id), m_version,
            reply.Body(), false);
}

void RequestAvatar(Session& session, int64_t id, const std::string& version, bool isGroup, int32_t size)
{
    session.UrlQueue().PushFront(std::make_shared<AvatarRequest>(session, id, version, isGroup, size));
    if (isGroup) {
        GroupData record {};
        record.size = sizeof record;
        record.mask = kGroupMaskIconId;
        record.iconId = 0;
        QV_SetGroupData(OwnedGroup(QV_GetGroup(id, 1)).Get(), &record);
        return;
    }
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskIconId;
    record.iconId = 0;
    QV_SetContactData(session.Contacts().ForId(static_cast<uint64_t>(id)).Get(), &record, 0);
}
