#include "MessagePieceRequest.h"

#include "MessageTracker.h"

#include <api/Api.h>

#include <cstring>

namespace {

MessageData RecordOf(MessageHandle message)
{
    MessageData record = MessageDataOf(message);
    return record;
}

}

MessagePieceRequest::MessagePieceRequest(const Packet& packet, MessageHandle message,
    std::weak_ptr<MessageTracker> tracker)
    : Request(packet)
    , m_message(QV_DuplicateMessageHandle(message))
    , m_tracker(std::move(tracker))
    , m_firstPiece(!packet.HasHeader("Correlation-Id"))
    , m_length(static_cast<uint32_t>(packet.Body().size()))
{
    m_attemptId = m_firstPiece ? MesgId() : static_cast<int64_t>(packet.GetHeaderUInt64("Correlation-Id"));
}

bool MessagePieceRequest::OnResult(int64_t code, const char*)
{
    Settle(code);
    // After the answer's effects: the room it frees may start the next message at once.
    if (std::shared_ptr<MessageTracker> tracker = m_tracker.lock())
        tracker->OnPieceAnswered();
    return true;
}

void MessagePieceRequest::Settle(int64_t code)
{
    const MessageData record = RecordOf(m_message.Get());
    // A piece of an attempt the message has given up: nothing of it counts any more.
    if (static_cast<int32_t>(record.id) != static_cast<int32_t>(m_attemptId))
        return;
    if (code == kConfirmed) {
        Confirm();
        return;
    }
    if (record.failed)
        return;
    // Lost with the session. Only a first piece that never went out can start the message
    // again: once a piece may have reached the server, a second attempt under a new id could
    // reach the recipient twice, so the message is shown as failed instead.
    if (code == kRequestNotConnected && m_firstPiece && !Written()) {
        if (std::shared_ptr<MessageTracker> tracker = m_tracker.lock())
            tracker->Restart();
        return;
    }
    Fail(code);
    if (code == kRequestNotConnected) {
        if (std::shared_ptr<MessageTracker> tracker = m_tracker.lock())
            tracker->Finish();
    }
}

void MessagePieceRequest::Confirm()
{
    MessageData record = RecordOf(m_message.Get());
    const int32_t confirmed = record.totalLength2 + static_cast<int32_t>(m_length);
    MessageData update {};
    update.size = sizeof update;
    update.mask = kMessageMaskTotalLength2;
    update.totalLength2 = confirmed;
    QV_SetMessageData(m_message.Get(), &update);
    if (confirmed == record.bodyLength && record.complete) {
        if (std::shared_ptr<MessageTracker> tracker = m_tracker.lock())
            tracker->Finish();
    }
}

void MessagePieceRequest::Fail(int64_t code)
{
    MessageData update {};
    update.size = sizeof update;
    update.mask = kMessageMaskFailed;
    update.failed = 1;
    QV_SetMessageData(m_message.Get(), &update);
    const MessageData record = RecordOf(m_message.Get());
    if (code == kNotAllowed && !record.isGroup)
        PostNotAllowedEvent(static_cast<ContactHandle>(record.target));
}

// The conversation shows why the message did not go.
void MessagePieceRequest::PostNotAllowedEvent(ContactHandle contact)
{
    const char* text = QV_GetPhrase("not allowed to send private messages to this person");
    MessageData record {};
    record.size = sizeof record;
    record.mask = 0x8F3;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.sender = contact;
    record.complete = 1;
    record.contentType = "morvanta/x-event";
    record.body = text;
    record.bodyLength = static_cast<int32_t>(std::strlen(text));
    record.totalLength2 = record.bodyLength;
    record.origin = kOriginLive;
    const OwnedMessage event(QV_CreateMessage(&record));
    QV_EventRaise(kEventMessagesNew, event.Get());
    const MessageData now = RecordOf(event.Get());
    if (!now.read)
        QV_UnreadMessageAdd(event.Get());
    QV_EventRaise(kEventMessagesNewComplete, event.Get());
}
