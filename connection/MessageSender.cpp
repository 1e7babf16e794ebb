#include "MessageSender.h"

#include "MessageTracker.h"

#include <api/Api.h>

#include <algorithm>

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
    m_waiting.clear();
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

bool MessageSender::HasRoom(const MessageTracker& tracker) const
{
    return m_window.count(&tracker) != 0 || m_window.size() < kWindow;
}

void MessageSender::WaitForRoom(MessageHandle message)
{
    if (std::find(m_waiting.begin(), m_waiting.end(), message) == m_waiting.end())
        m_waiting.push_back(message);
}

void MessageSender::EnterWindow(const MessageTracker& tracker)
{
    m_window.insert(&tracker);
}

void MessageSender::LeaveWindow(const MessageTracker& tracker)
{
    if (m_window.erase(&tracker) != 0)
        SendWaiting();
}

void MessageSender::SendWaiting()
{
    // Room freed while the waiting ones are being sent (a piece refused at once, a session ended
    // by a failed write) is taken by the ones still ahead in this pass.
    if (m_sendingWaiting)
        return;
    m_sendingWaiting = true;
    std::vector<MessageHandle> waiting;
    waiting.swap(m_waiting);
    size_t next = 0;
    for (; next < waiting.size() && m_window.size() < kWindow; ++next) {
        auto it = m_trackers.find(waiting[next]);
        // Held for the call: a send may end the session, and that may drop the tracker.
        if (std::shared_ptr<MessageTracker> tracker = it == m_trackers.end() ? nullptr : it->second)
            tracker->SendAvailable();
    }
    // The rest keep their turn, ahead of any that asked meanwhile.
    m_waiting.insert(m_waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(next), waiting.end());
    m_sendingWaiting = false;
}

std::weak_ptr<MessageTracker> MessageSender::Tracker(MessageHandle message) const
{
    auto it = m_trackers.find(message);
    return it == m_trackers.end() ? std::weak_ptr<MessageTracker>() : it->second;
}
