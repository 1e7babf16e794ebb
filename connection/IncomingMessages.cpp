#include "IncomingMessages.h"

#include <api/Events.h>
#include <api/Handles.h>
#include <api/Messages.h>

#include <algorithm>

namespace {

MessageData RecordOf(MessageHandle message)
{
    MessageData record {};
    record.size = sizeof(MessageData);
    QV_GetMessageData(message, &record);
    return record;
}

void MarkFailed(MessageHandle message)
{
    MessageData failed {};
    failed.size = sizeof(MessageData);
    failed.mask = kMessageMaskFailed;
    failed.failed = 1;
    QV_SetMessageData(message, &failed);
}

} // namespace

void IncomingMessages::Add(MessageHandle message)
{
    if (!message)
        return;
    if (m_messages.size() >= kMaxUnfinished && !m_messages.count(message)) {
        MarkFailed(message);
        QV_ReleaseMessage(message);
        return;
    }
    if (!m_messages.insert(message).second)
        QV_ReleaseMessage(message); // the set already holds its reference
}

bool IncomingMessages::Contains(ContactHandle sender, int64_t id) const
{
    for (MessageHandle message : m_messages) {
        const MessageData record = RecordOf(message);
        if (record.id == id && record.sender == sender)
            return true;
    }
    return false;
}

bool IncomingMessages::Continue(ContactHandle sender, int64_t correlationId, const void* bytes, int32_t length,
    bool last)
{
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        MessageHandle message = *it;
        const MessageData record = RecordOf(message);
        if (record.id != correlationId || record.sender != sender)
            continue;
        if (length > 0 && size_t(std::max(record.bodyLength, 0)) + size_t(length) > kMaxMessageLength) {
            m_messages.erase(it);
            MarkFailed(message);
            QV_ReleaseMessage(message);
            return true;
        }
        // Drop the entry first: a subscriber of the completion may tear the session down.
        if (last)
            m_messages.erase(it);
        QV_ContinueMessage(message, bytes, length, last ? 1 : 0);
        if (last) {
            Remember(sender, correlationId);
            QV_EventRaise("messages.new.complete", message);
            QV_ReleaseMessage(message);
        }
        return true;
    }
    return false;
}

bool IncomingMessages::Abort(ContactHandle sender, HandleBlock* target)
{
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        MessageHandle message = *it;
        const MessageData record = RecordOf(message);
        if (record.sender != sender || (target && record.target != target))
            continue;
        m_messages.erase(it);
        MarkFailed(message);
        QV_ReleaseMessage(message);
        return true;
    }
    return false;
}

void IncomingMessages::Remember(ContactHandle sender, int64_t id)
{
    if (m_remembered.size() == kRememberedIds)
        m_remembered.pop_front();
    m_remembered.emplace_back(sender, id);
}

bool IncomingMessages::Remembers(ContactHandle sender, int64_t id) const
{
    for (const auto& [rememberedSender, rememberedId] : m_remembered) {
        if (rememberedId == id && rememberedSender == sender)
            return true;
    }
    return false;
}

void IncomingMessages::FailAll()
{
    // Taken out first: a subscriber told of the failure may reach the set again.
    std::set<MessageHandle> messages;
    messages.swap(m_messages);
    for (MessageHandle message : messages) {
        MarkFailed(message);
        QV_ReleaseMessage(message);
    }
}

void IncomingMessages::Clear()
{
    std::set<MessageHandle> messages;
    messages.swap(m_messages);
    for (MessageHandle message : messages)
        QV_ReleaseMessage(message);
}
