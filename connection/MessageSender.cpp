#include "MessageSender.h"

#include "MessageTracker.h"

#include <api/Api.h>

void MessageSender::GiveNewId(MessageHandle message)
{
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskId | kMessageMaskTotalLength2;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.totalLength2 = 0;
    QV_SetMessageData(message, &record);
}

MessageSender::MessageSender(Session& session)
    : m_session(session)
{
    m_userChanged = QV_EventSubscribe(&MessageSender::OnUserChangedEvent, kEventUserChanged, this, 0);
    m_outgoing = QV_EventSubscribe(&MessageSender::OnOutgoingEvent, kEventMessagesNewOutgoing, this, 0);
}

MessageSender::~MessageSender()
{
    QV_EventUnsubscribe(m_outgoing);
    QV_EventUnsubscribe(m_userChanged);
    OnUserChanged();
}

intptr_t MessageSender::OnOutgoingEvent(void* context, void* parameter)
{
    static_cast<MessageSender*>(context)->OnOutgoing(static_cast<MessageHandle>(parameter));
    return 0;
}

intptr_t MessageSender::OnUserChangedEvent(void* context, void*)
{
    static_cast<MessageSender*>(context)->OnUserChanged();
    return 0;
}

void MessageSender::OnOutgoing(MessageHandle message)
{
    if (!message)
        return;
    auto tracker = std::make_shared<MessageTracker>(message, *this, m_session);
    std::shared_ptr<MessageTracker>& entry = m_trackers[message];
    // Taken out before it goes: its destructor must not run while it is still in the map.
    std::shared_ptr<MessageTracker> previous = std::move(entry);
    entry = tracker;
    if (previous)
        previous->Detach();
    previous.reset();
    tracker->SendAvailable();
}

void MessageSender::OnUserChanged()
{
    std::map<MessageHandle, std::shared_ptr<MessageTracker>> trackers;
    trackers.swap(m_trackers);
    for (auto& [message, tracker] : trackers)
        tracker->Detach();
}

void MessageSender::Drop(MessageHandle message)
{
    auto it = m_trackers.find(message);
    if (it == m_trackers.end())
        return;
    std::shared_ptr<MessageTracker> tracker = std::move(it->second);
    m_trackers.erase(it);
    tracker->Detach();
}

std::weak_ptr<MessageTracker> MessageSender::Tracker(MessageHandle message) const
{
    auto it = m_trackers.find(message);
    return it == m_trackers.end() ? std::weak_ptr<MessageTracker>() : it->second;
}
