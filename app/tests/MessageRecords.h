// Messages of a conversation as the messaging plug-in makes them, and the bodies of its group
// event messages.
#pragma once

#include <api/Api.h>

#include <cstdint>
#include <string>

// A complete message from `sender` (null: nobody the contact list knows) to a contact or group.
inline MessageHandle CreateCompleteMessage(HandleBlock* sender, HandleBlock* target, bool isGroup,
                                           const char* contentType, const std::string& body, int32_t origin)
{
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskSender | kMessageMaskTarget | kMessageMaskIsGroup | kMessageMaskContentType
        | kMessageMaskBody | kMessageMaskComplete | kMessageMaskOrigin;
    record.sender = sender;
    record.target = target;
    record.isGroup = isGroup ? 1 : 0;
    record.contentType = contentType;
    record.body = body.data();
    record.bodyLength = static_cast<int32_t>(body.size());
    record.complete = 1;
    record.origin = origin;
    return QV_CreateMessage(&record);
}

inline std::string LittleEndianBytes(uint64_t value, int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// An administrator's action on a member: the action code, the member's id and name.
inline std::string AdminBody(uint32_t action, const std::string& target, uint64_t targetId = 1003)
{
    return LittleEndianBytes(action, 4) + LittleEndianBytes(targetId, 8) + target;
}
