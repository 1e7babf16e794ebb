// Sends the user's outgoing messages: follows each message raised with "messages.new.outgoing"
// with a tracker that sends its pieces through the session whenever the message's service is
// usable. Only a few messages are on their way at once (pieces handed to the session and not yet
// answered): when a connection is cut and the next sign-in is a fresh one, only those may have
// reached the server unanswered and are shown failed; the rest wait unsent and go as answers
// come. Made by the plug-in's start after the session and destroyed by its stop before it.
// UI thread only.
#pragma once

#include <api/Types.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

class MessageTracker;
class Session;

class MessageSender {
public:
    // How many messages may be on their way at once.
    static constexpr size_t kWindow = 4;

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

    // The window of messages on their way. A tracker with unanswered pieces is inside it and may
    // send more; another may start only when there is room, and otherwise waits its turn.
    bool HasRoom(const MessageTracker& tracker) const;
    void WaitForRoom(MessageHandle message);
    void EnterWindow(const MessageTracker& tracker);
    void LeaveWindow(const MessageTracker& tracker);
    size_t OnTheirWay() const { return m_window.size(); }

private:
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    static intptr_t OnOutgoingEvent(void* context, void* parameter);
    static intptr_t OnUserChangedEvent(void* context, void* parameter);
    // Room came free: the messages waiting for it go, oldest first, while room lasts.
    void SendWaiting();

    Session& m_session;
    Subscription* m_userChanged { nullptr };
    Subscription* m_outgoing { nullptr };
    std::map<MessageHandle, std::shared_ptr<MessageTracker>> m_trackers;
    std::set<const MessageTracker*> m_window;
    // In the order they asked for room.
    std::vector<MessageHandle> m_waiting;
    bool m_sendingWaiting { false };
};
