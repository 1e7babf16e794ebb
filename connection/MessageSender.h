// Sends the user's outgoing messages: follows each message raised with "messages.new.outgoing"
// with a tracker that sends its pieces through the session whenever the message's service is
// usable. Made by the plug-in's start after the session and destroyed by its stop before it.
// UI thread only.
#pragma once

#include <api/Types.h>

#include <map>
#include <memory>

class MessageTracker;
class Session;

class MessageSender {
public:
    explicit MessageSender(Session& session);
    ~MessageSender();

    void OnOutgoing(MessageHandle message);
    // Another user signed in: every tracker goes; messages on their way stay as they are.
    void OnUserChanged();
    // The message needs no more sending: its tracker goes.
    void Drop(MessageHandle message);
    size_t TrackerCount() const { return m_trackers.size(); }
    // The message's tracker; empty when it is not followed. Answers of pieces hold it weakly,
    // since they may come after the tracker or the sender is gone.
    std::weak_ptr<MessageTracker> Tracker(MessageHandle message) const;
    // A fresh id and no confirmed bytes: the message goes as a new one.
    static void GiveNewId(MessageHandle message);

private:
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    static intptr_t OnOutgoingEvent(void* context, void* parameter);
    static intptr_t OnUserChangedEvent(void* context, void* parameter);

    Session& m_session;
    Subscription* m_userChanged { nullptr };
    Subscription* m_outgoing { nullptr };
    std::map<MessageHandle, std::shared_ptr<MessageTracker>> m_trackers;
};
