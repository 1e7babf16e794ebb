#include "GroupCommands.h"

#include "Session.h"

#include <api/Api.h>

#include <cstring>
#include <string>

namespace {

// An event line of the group's conversation, from the member concerned, complete and live.
void PostGroupEvent(ContactHandle sender, GroupHandle group, const char* contentType, const std::string& body)
{
    MessageData record {};
    record.size = sizeof record;
    record.mask = 0x8FF;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.sender = sender;
    record.target = group;
    record.isGroup = 1;
    record.complete = 1;
    record.contentType = contentType;
    record.body = body.data();
    record.bodyLength = static_cast<int32_t>(body.size());
    record.origin = kOriginLive;
    record.totalLength2 = record.bodyLength;
    const OwnedMessage message(QV_CreateMessage(&record));
    // A subscriber (the open chat) may mark it read.
    QV_EventRaise(kEventMessagesNew, message.Get());
    MessageData now = MessageDataOf(message.Get());
    if (!now.read)
        QV_UnreadMessageAdd(message.Get());
    QV_EventRaise(kEventMessagesNewComplete, message.Get());
}

std::string LittleEndian(uint64_t value, size_t bytes)
{
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>(value >> (8 * i));
    return out;
}

bool ShowGroupTraffic()
{
    return QV_GetSettingLong(kSettingGroupTraffic, 0) != 0;
}

}

int OnGroupAdmin(Session& session, Packet& packet)
{
    const int64_t groupId = static_cast<int64_t>(packet.GetHeaderUInt64("Group-ID"));
    const uint64_t targetId = packet.GetHeaderUInt64("Target-ID");
    const uint64_t sourceId = packet.GetHeaderUInt64("Source-ID");
    const int32_t action = packet.GetHeaderInt("Action");
    const OwnedGroup group(QV_GetGroup(groupId, 1));
    const OwnedContact target = session.Contacts().ForId(targetId);
    const OwnedContact source = session.Contacts().ForId(sourceId);
    if (!group || !target || !source)
        return 1;
    QV_SetGroupMember(group.Get(), target.Get(), &action);

    ContactData member = ContactDataOf(target.Get());
    const char* name = member.customNickname && member.customNickname[0] ? member.customNickname : member.nickname;
    std::string body = LittleEndian(static_cast<uint32_t>(action), 4) + LittleEndian(targetId, 8);
    if (name)
        body += name;
    PostGroupEvent(source.Get(), group.Get(), "morvanta/x-admin", body);

    if (action == kGroupActionBan || action == kGroupActionSilence || action == kGroupActionKick)
        session.Incoming().Abort(target.Get(), group.Get());
    return 1;
}

int OnGroupUpdate(Session& session, Packet& packet)
{
    const OwnedDataMap update = OwnedDataMap::FromBytes(packet.Body());
    const int64_t groupId = static_cast<int64_t>(QV_GetDataMapInt64(update.Get(), "Group-Id"));
    const OwnedGroup group(QV_GetGroup(groupId, 0));
    if (!group)
        return 1;
    // Written even when nothing changes: the group's watchers hear of it all the same.
    const char* name = QV_GetDataMapString(update.Get(), "Name");
    const char* description = QV_GetDataMapString(update.Get(), "Desc");
    GroupData record {};
    record.size = sizeof record;
    if (name) {
        record.mask |= kGroupMaskName;
        record.name = name;
    }
    if (description) {
        record.mask |= kGroupMaskDescription;
        record.description = description;
    }
    QV_SetGroupData(group.Get(), &record);

    const char* contacts = nullptr;
    int32_t contactsLength = 0;
    if (QV_GetDataMapEntry(update.Get(), "contacts", &contacts, &contactsLength) && contactsLength > 0)
        session.ApplyContacts(0, contacts, contactsLength);

    if (!QV_GetDataMapString(update.Get(), "Type"))
        return 1;
    const uint64_t memberId = QV_GetDataMapInt64(update.Get(), "Contact-Id");
    const OwnedContact member = session.Contacts().ForId(memberId);
    if (!member)
        return 1;
    const bool isUser = memberId == session.SubId();
    if (QV_GetDataMapInt(update.Get(), "Type") == 0) {
        QV_AddGroupMember(group.Get(), member.Get());
        if (ShowGroupTraffic() && !isUser)
            PostGroupEvent(member.Get(), group.Get(), "morvanta/x-group", LittleEndian(0, 4));
        return 1;
    }
    int32_t value = 0;
    if (!QV_GetGroupMember(group.Get(), member.Get(), &value))
        value = 0;
    session.Incoming().Abort(member.Get(), group.Get());
    // A banned member stays listed with its value.
    if (!(value & kGroupActionBan)) {
        QV_RemoveGroupMember(group.Get(), member.Get());
        if (ShowGroupTraffic() && !isUser)
            PostGroupEvent(member.Get(), group.Get(), "morvanta/x-group", LittleEndian(1, 4));
    }
    if (isUser)
        QV_DeleteGroup(groupId);
    return 1;
}

void InstallGroupCommands(Session& session)
{
    session.SetCommandHandler("GROUP ADMIN", &OnGroupAdmin);
    session.SetCommandHandler("GROUP UPDATE", &OnGroupUpdate);
}
