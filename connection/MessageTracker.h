// One outgoing message on its way: cuts its body into pieces as it grows and hands each piece to
// the session's requests while the message's service is usable.
#pragma once

#include "MessagePieceCutter.h"

#include <api/Types.h>

#include <cstdint>
#include <memory>

class MessageTracker : public std::enable_shared_from_this<MessageTracker> {
public:
    enum Result : int {
        CannotSend = 0,
        PieceSent = 1,
        Waiting = 2,
        Finished = 3,
    };

    // Holds a reference of its own to the message and watches it and its service.
    explicit MessageTracker(MessageHandle message);
    ~MessageTracker();
    MessageTracker(const MessageTracker&) = delete;
    MessageTracker& operator=(const MessageTracker&) = delete;

    Result SendAvailable();
    Result SendPiece();
    // Back to the first byte; the caller gives the message its new id.
    void Restart();
    // Taken out of the sender: sends nothing more, even from a change already under way.
    void Detach() { m_detached = true; }

private:
    static intptr_t OnChange(void* context, void* parameter);
    bool ServiceUsable() const;
    uint64_t BridgeId() const;
    bool SentByThisPlugin() const;

    MessagePieceCutter m_cutter;
    MessageHandle m_message { nullptr };
    Subscription* m_messageSubscription { nullptr };
    ServiceHandle m_service { nullptr };
    Subscription* m_serviceSubscription { nullptr };
    // A restart or a change may come from inside a send; it must not start a second loop.
    bool m_sending { false };
    bool m_detached { false };
    uint32_t m_restarts { 0 };
};
