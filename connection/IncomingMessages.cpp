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

// What an unfinished message holds: its body, or the room reserved for the total length it
// announced when that is more (never counted beyond the longest message allowed).
size_t HeldBy(int64_t bodyLength, int32_t totalLength)
{
    const size_t body = size_t(std::max<int64_t>(bodyLength, 0));
    const size_t announced = std::min(size_t(std::max(totalLength, 0)), IncomingMessages::kMaxMessageLength);
    return std::max(body, announced);
}

} // namespace

void IncomingMessages::Add(OwnedMessage message)
{
    if (!message)
        return;
    for (const Unfinished& held : m_messages) {
        if (held.Get() == message.Get())
            return;
    }
    if (m_messages.size() >= kMaxUnfinished) {
        MarkFailed(message.Get());
        return;
    }
    const MessageData record = RecordOf(message.Get());
    const size_t held = HeldBy(record.bodyLength, record.totalLength);
    m_messages.push_back({ std::move(message), held });
    m_heldBytes += held;
    FailOldestBeyondBound();
}

OwnedMessage IncomingMessages::TakeOut(size_t index)
{
    m_heldBytes -= m_messages[index].held;
    OwnedMessage message = std::move(m_messages[index].message);
    m_messages.erase(m_messages.begin() + std::ptrdiff_t(index));
    return message;
}

void IncomingMessages::FailOldestBeyondBound()
{
    // Taken out first: a subscriber told of a failure may reach the set again.
    std::vector<OwnedMessage> failed;
    while (m_heldBytes > kMaxUnfinishedBytes && !m_messages.empty())
        failed.push_back(TakeOut(0));
    for (const OwnedMessage& message : failed)
        MarkFailed(message.Get());
}

bool IncomingMessages::Contains(ContactHandle sender, int64_t id) const
{
    for (const Unfinished& message : m_messages) {
        const MessageData record = RecordOf(message.Get());
        if (record.id == id && record.sender == sender)
            return true;
    }
    return false;
}

bool IncomingMessages::Continue(ContactHandle sender, int64_t correlationId, const void* bytes, int32_t length,
    bool last)
{
    for (size_t index = 0; index < m_messages.size(); ++index) {
        const MessageData record = RecordOf(m_messages[index].Get());
        if (record.id != correlationId || record.sender != sender)
            continue;
        const size_t grown = size_t(std::max(record.bodyLength, 0)) + size_t(std::max(length, 0));
        if (grown > kMaxMessageLength) {
            OwnedMessage message = TakeOut(index);
            MarkFailed(message.Get());
            return true;
        }
        if (!last) {
            Unfinished& growing = m_messages[index];
            const size_t held = HeldBy(int64_t(grown), record.totalLength);
            m_heldBytes += held - growing.held;
            growing.held = held;
            QV_ContinueMessage(growing.Get(), bytes, length, 0);
            FailOldestBeyondBound();
            return true;
        }
        // Taken out first: a subscriber of the completion may tear the session down.
        OwnedMessage message = TakeOut(index);
        QV_ContinueMessage(message.Get(), bytes, length, 1);
        Remember(sender, correlationId);
        QV_EventRaise(kEventMessagesNewComplete, message.Get());
        return true;
    }
    return false;
}

bool IncomingMessages::Abort(ContactHandle sender, HandleBlock* target)
{
    for (size_t index = 0; index < m_messages.size(); ++index) {
        const MessageData record = RecordOf(m_messages[index].Get());
        if (record.sender != sender || (target && record.target != target))
            continue;
        OwnedMessage message = TakeOut(index);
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
    std::vector<Unfinished> messages;
    messages.swap(m_messages);
    m_heldBytes = 0;
    for (const Unfinished& message : messages)
        MarkFailed(message.Get());
}

void IncomingMessages::Clear()
{
    std::vector<Unfinished> messages;
    messages.swap(m_messages);
    m_heldBytes = 0;
}
