// Messages and the unread lists.
#include "ApiState.h"
#include "HeldHandle.h"
#include "MessageObject.h"
#include "UnreadLists.h"

#include <api/Names.h>
#include <api/Events.h>
#include <api/Handles.h>
#include <api/Library.h>
#include <api/Messages.h>

#include <common/TimeOfDay.h>

namespace {

UnreadLists& Unread()
{
    ApiState& state = ApiState::Get();
    if (!state.unread)
        state.unread = std::make_unique<UnreadLists>();
    return *state.unread;
}

}

MessageHandle QV_CreateMessage(const MessageData* record)
{
    // A record that brings both stamps overwrites the arrival time at once: no clock read for it.
    constexpr uint32_t kBothStamps = kMessageMaskTime | kMessageMaskCorrectedTime;
    TimeOfDay now;
    if (!record || (record->mask & kBothStamps) != kBothStamps)
        CurrentTime(now);
    HandleBlock* handle = NewHandleBlock<MessageObject>(now.seconds, now.microseconds);
    if (record)
        ObjectOf<MessageObject>(handle)->Set(*record, handle);
    return handle;
}

void QV_SetMessageData(MessageHandle message, const MessageData* record)
{
    auto* object = ObjectOf<MessageObject>(message);
    if (object && record)
        object->Set(*record, message);
}

void QV_GetMessageData(MessageHandle message, MessageData* record)
{
    auto* object = ObjectOf<MessageObject>(message);
    if (object && record)
        object->Get(*record);
}

int64_t QV_GetMessageID(MessageHandle message)
{
    auto* object = ObjectOf<MessageObject>(message);
    return object ? object->Id() : 0;
}

void QV_ContinueMessage(MessageHandle message, const void* bytes, int32_t length, uint8_t complete)
{
    auto* object = ObjectOf<MessageObject>(message);
    if (object && object->Continue(bytes, length, complete))
        object->Notify(message);
}

void QV_ReleaseMessage(MessageHandle message)
{
    DropReference<MessageObject>(message);
}

Subscription* QV_MessageSubscribe(EventCallback callback, MessageHandle message, void* context)
{
    auto* object = ObjectOf<MessageObject>(message);
    return object ? object->Notifier().Subscribe(callback, context, false) : nullptr;
}

void QV_SendMessage(HandleBlock* target, uint8_t isGroup, const char* contentType, const void* body, int32_t length,
                    uint8_t complete, MessageHandle* out)
{
    MessageData record {};
    record.size = sizeof record;
    record.mask = length != 0 ? 0x7F : 0x5F;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.target = target;
    record.isGroup = isGroup;
    record.contentType = contentType;
    record.body = body;
    record.bodyLength = length;
    record.complete = complete;
    MessageHandle message = QV_CreateMessage(&record);
    QV_EventRaise(kEventMessagesNewOutgoing, message);
    if (out)
        *out = message;
    else
        QV_ReleaseMessage(message);
}

int32_t QV_SendMessageEx(MessageHandle message)
{
    return QV_EventRaise(kEventMessagesNewOutgoing, message);
}

void QV_UnreadMessageAdd(MessageHandle message)
{
    Unread().Add(message);
}

int32_t QV_GetUnreadMessageCount(HandleBlock* handle, int32_t isGroup)
{
    return Unread().Count(handle, isGroup != 0);
}

void QV_GetUnreadGroups(GroupHandle* out, uint32_t* count)
{
    if (count)
        *count = Unread().WriteKeys(true, out, out ? *count : 0);
}

void QV_GetUnreadContacts(ContactHandle* out, uint32_t* count)
{
    if (count)
        *count = Unread().WriteKeys(false, out, out ? *count : 0);
}

void QV_GetUnreadMessageHandles(HandleBlock* handle, int32_t isGroup, MessageHandle* out, uint32_t* count,
                                uint8_t remove)
{
    if (!count)
        return;
    uint32_t room = *count;
    *count = 0;
    *count = Unread().TakeMessages(handle, isGroup != 0, out, room, remove != 0);
}

// Called by the library's own cleanup and QV_PruneMessages.
void PruneUnreadLists()
{
    Unread().Prune();
}
