// Sends the user's outgoing messages: follows each message raised with "messages.new.outgoing"
// with a tracker that sends its pieces whenever the message's service is usable. One per process,
// created by the plug-in's start after the session and deleted by its stop. UI thread only.
#pragma once

#include <api/Types.h>

#include <map>
#include <memory>

class MessageTracker;

class MessageSender {
public:
    static MessageSender& Instance();
    // The sender when it exists; answers of pieces may come after it is gone.
    static MessageSender* Existing();
    static void Destroy();

    void OnOutgoing(MessageHandle message);
    // Another user signed in: every tracker goes; messages on their way stay as they are.
    void OnUserChanged();
    void Drop(MessageHandle message);
    // The message goes again from its first byte under a new id.
    void Restart(MessageHandle message);
    size_t TrackerCount() const { return m_trackers.size(); }
    // A fresh id and no confirmed bytes: the message goes as a new one.
    static void GiveNewId(MessageHandle message);

private:
    MessageSender();
    ~MessageSender();
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    static intptr_t OnOutgoingEvent(void* context, void* parameter);
    static intptr_t OnUserChangedEvent(void* context, void* parameter);

    Subscription* m_userChanged { nullptr };
    Subscription* m_outgoing { nullptr };
    std::map<MessageHandle, std::shared_ptr<MessageTracker>> m_trackers;
};
