// Messages, incoming and outgoing, and the unread lists whose total the variant
// "messages.unread" mirrors.
#pragma once

#include <api/Types.h>

struct MessageData {
    uint32_t size;
    uint32_t mask;
    int64_t id;
    ContactHandle sender;
    HandleBlock* target; // a GroupHandle when isGroup is set, else a ContactHandle
    uint8_t isGroup;
    uint8_t complete;
    uint8_t failed;
    uint8_t read;
    const char* contentType;
    const char* advertUrl;
    const char* caption;
    const void* body;
    int32_t bodyLength; // negative: body is a zero-terminated text
    int32_t origin;
    int32_t timeSeconds;
    int32_t timeMicroseconds;
    int32_t correctedSeconds;
    int32_t correctedMicroseconds;
    int32_t totalLength;
    int32_t totalLength2;
    uint8_t reserved[4];
};

// Where a message came from.
inline constexpr int32_t kOriginCreated = 0;
inline constexpr int32_t kOriginLive = 1;
// Delivered while signing in.
inline constexpr int32_t kOriginSignIn = 2;
inline constexpr int32_t kOriginHistory = 3;

inline constexpr uint32_t kMessageMaskId = 0x1;
inline constexpr uint32_t kMessageMaskSender = 0x2;
inline constexpr uint32_t kMessageMaskTarget = 0x4;
inline constexpr uint32_t kMessageMaskIsGroup = 0x8;
inline constexpr uint32_t kMessageMaskContentType = 0x10;
inline constexpr uint32_t kMessageMaskBody = 0x20;
inline constexpr uint32_t kMessageMaskComplete = 0x40;
inline constexpr uint32_t kMessageMaskOrigin = 0x80;
inline constexpr uint32_t kMessageMaskTime = 0x100;
inline constexpr uint32_t kMessageMaskCorrectedTime = 0x200;
inline constexpr uint32_t kMessageMaskTotalLength = 0x400;
inline constexpr uint32_t kMessageMaskTotalLength2 = 0x800;
inline constexpr uint32_t kMessageMaskFailed = 0x1000;
inline constexpr uint32_t kMessageMaskRead = 0x2000;
inline constexpr uint32_t kMessageMaskAdvertUrl = 0x4000;
inline constexpr uint32_t kMessageMaskCaption = 0x8000;

// (record, not null) -> a new message (one reference), stamped with the current time.
QV_API MessageHandle QV_CreateMessage(const MessageData* record);
// (message, record) -> nothing; always notifies the message's subscribers.
QV_API void QV_SetMessageData(MessageHandle message, const MessageData* record);
// (message, record) -> nothing; fills every field; the body is followed by a zero byte.
QV_API void QV_GetMessageData(MessageHandle message, MessageData* record);
// (message or null) -> its whole record; all zero but the size for null.
inline MessageData MessageDataOf(MessageHandle message)
{
    MessageData record {};
    record.size = sizeof record;
    QV_GetMessageData(message, &record);
    return record;
}
// (message) -> its id.
QV_API int64_t QV_GetMessageID(MessageHandle message);
// (message, bytes, length, complete) -> nothing; appends a piece and notifies, unless it
// appends nothing and does not complete.
QV_API void QV_ContinueMessage(MessageHandle message, const void* bytes, int32_t length, uint8_t complete);
// (target, is-group, content type, body, length, complete, out or null) -> nothing; creates a
// message with a fresh id, raises "messages.new.outgoing"; out receives the caller's reference.
QV_API void QV_SendMessage(HandleBlock* target, uint8_t isGroup, const char* contentType, const void* body,
                           int32_t length, uint8_t complete, MessageHandle* out);
// (message) -> the ordinary subscribers of "messages.new.outgoing" called with it.
QV_API int32_t QV_SendMessageEx(MessageHandle message);
// (callback, message, context) -> a subscription told of every change, parameter the handle.
QV_API Subscription* QV_MessageSubscribe(EventCallback callback, MessageHandle message, void* context);

// (message) -> nothing; lists it as unread under its group or sender (one reference) and counts it.
QV_API void QV_UnreadMessageAdd(MessageHandle message);
// (group or contact, is-group) -> the number of its unread messages.
QV_API int32_t QV_GetUnreadMessageCount(HandleBlock* handle, int32_t isGroup);
// (out, count: in room, out written) -> nothing; groups with unread messages, without references.
QV_API void QV_GetUnreadGroups(GroupHandle* out, uint32_t* count);
// (out, count: in room, out written) -> nothing; contacts with unread messages, without references.
QV_API void QV_GetUnreadContacts(ContactHandle* out, uint32_t* count);
// (group or contact, is-group, out, count: in room, out written, remove) -> nothing; writes the
// unread messages oldest first and marks them read; with remove they leave the lists and their
// references pass to the caller.
QV_API void QV_GetUnreadMessageHandles(HandleBlock* handle, int32_t isGroup, MessageHandle* out, uint32_t* count,
                                       uint8_t remove);
