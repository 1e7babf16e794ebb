#include "IncomingMessages.h"

#include <api/Events.h>
#include <api/Messages.h>
#include <api/Names.h>

#include <algorithm>

namespace {

MessageData RecordOf(MessageHandle message)
{
    MessageData record = MessageDataOf(message);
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

void IncomingMessages::Add(OwnedMessage message)
{
    if (!message)
        return;
    for (const OwnedMessage& held : m_messages) {
        if (held.Get() == message.Get())
            return;
    }
    if (m_messages.size() >= kMaxUnfinished) {
        MarkFailed(message.Get());
        return;
    }
    m_messages.push_back(std::move(message));
}

bool IncomingMessages::Contains(ContactHandle sender, int64_t id) const
{
    for (const OwnedMessage& message : m_messages) {
        const MessageData record = RecordOf(message.Get());
        if (record.id == id && record.sender == sender)
            return true;
    }
    return false;
}

bool IncomingMessages::Continue(ContactHandle sender, int64_t correlationId, const void* bytes, int32_t length,
    bool last)
{
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        const MessageData record = RecordOf(it->Get());
        if (record.id != correlationId || record.sender != sender)
            continue;
        if (length > 0 && size_t(std::max(record.bodyLength, 0)) + size_t(length) > kMaxMessageLength) {
            OwnedMessage message = std::move(*it);
            m_messages.erase(it);
            MarkFailed(message.Get());
            return true;
        }
        if (!last) {
            QV_ContinueMessage(it->Get(), bytes, length, 0);
            return true;
        }
        // Taken out first: a subscriber of the completion may tear the session down.
        OwnedMessage message = std::move(*it);
        m_messages.erase(it);
        QV_ContinueMessage(message.Get(), bytes, length, 1);
        Remember(sender, correlationId);
        QV_EventRaise(kEventMessagesNewComplete, message.Get());
        return true;
    }
    return false;
}

bool IncomingMessages::Abort(ContactHandle sender, HandleBlock* target)
{
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        const MessageData record = RecordOf(it->Get());
        if (record.sender != sender || (target && record.target != target))
            continue;
        OwnedMessage message = std::move(*it);
        m_messages.erase(it);
        MarkFailed(message.Get());
        return true;
    }
    return false;
}

void IncomingMessages::Remember(ContactHandle sender, int64_t id)
{
    if (m_remembered.size() == kRememberedIds) {
        auto oldest = m_rememberedCounts.find(m_remembered.front());
        if (--oldest.value() == 0)
            m_rememberedCounts.erase(oldest);
        m_remembered.pop_front();
    }
    m_remembered.emplace_back(sender, id);
    ++m_rememberedCounts[m_remembered.back()];
}

bool IncomingMessages::Remembers(ContactHandle sender, int64_t id) const
{
    return m_rememberedCounts.contains(Taken(sender, id));
}

void IncomingMessages::FailAll()
{
    // Taken out first: a subscriber told of the failure may reach the set again.
    std::vector<OwnedMessage> messages;
    messages.swap(m_messages);
    for (const OwnedMessage& message : messages)
        MarkFailed(message.Get());
}

void IncomingMessages::Clear()
{
    std::vector<OwnedMessage> messages;
    messages.swap(m_messages);
}
