#include "AvatarRequest.h"

#include "AvatarStore.h"
#include "Session.h"

#include <api/Contacts.h>
#include <api/Groups.h>

#include <memory>

AvatarRequest::AvatarRequest(int64_t id, std::string version, bool isGroup, int32_t size)
    : UrlRequest(AvatarStore::Url(kHost, id, isGroup, size))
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
    if (!Session::Exists())
        return;
    Session& session = Session::Instance();
    if (m_isGroup) {
        GroupHandle group = QV_GetGroup(m_id, 0);
        if (!group)
            return;
        AvatarStore::StoreForService(session.PrimaryService(), group, "group" + std::to_string(m_id), m_version,
            reply.Body(), true);
        QV_ReleaseGroup(group);
        return;
    }
    ContactHandle contact = session.FindContact(static_cast<uint64_t>(m_id));
    if (!contact)
        return;
    AvatarStore::StoreForService(session.PrimaryService(), contact, std::to_string(m_id), m_version, reply.Body(),
        false);
    QV_ReleaseContact(contact);
}

void RequestAvatar(int64_t id, const std::string& version, bool isGroup, int32_t size)
{
    Session& session = Session::Instance();
    session.UrlQueue().PushFront(std::make_shared<AvatarRequest>(id, version, isGroup, size));
    if (isGroup) {
        GroupHandle group = QV_GetGroup(id, 1);
        GroupData record {};
        record.size = sizeof record;
        record.mask = kGroupMaskIconId;
        record.iconId = 0;
        QV_SetGroupData(group, &record);
        QV_ReleaseGroup(group);
        return;
    }
    ContactHandle contact = session.ContactForId(static_cast<uint64_t>(id));
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskIconId;
    record.iconId = 0;
    QV_SetContactData(contact, &record, 0);
    QV_ReleaseContact(contact);
}
