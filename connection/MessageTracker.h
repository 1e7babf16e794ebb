// One outgoing message on its way: cuts its body into pieces as it grows and hands each piece to
// the session's requests while the message's service is usable. Owned by its sender.
#pragma once

#include "MessagePieceCutter.h"

#include <api/OwnedHandle.h>

#include <cstdint>
#include <memory>

class MessageSender;
class Session;

class MessageTracker : public std::enable_shared_from_this<MessageTracker> {
public:
    enum Result : int {
        CannotSend = 0,
        PieceSent = 1,
        Waiting = 2,
        Finished = 3,
    };

    // Holds a reference of its own to the message and watches it and its service. The sender and
    // the session outlive it.
    MessageTracker(MessageHandle message, MessageSender& sender, Session& session);
    ~MessageTracker();
    MessageTracker(const MessageTracker&) = delete;
    MessageTracker& operator=(const MessageTracker&) = delete;

    Result SendAvailable();
    Result SendPiece();
    // Back to the first byte under a new id: nothing of the message reached the server.
    void Restart();
    // Every byte is confirmed, or the message failed: the sender lets this tracker go.
    void Finish();
    // Taken out of the sender: sends nothing more, even from a change already under way, and
    // leaves the sender's window.
    void Detach();
    // One of its pieces has been answered, whatever the answer.
    void OnPieceAnswered();

private:
    static intptr_t OnChange(void* context, void* parameter);
    bool ServiceUsable() const;
    uint64_t BridgeId() const;
    bool SentByThisPlugin() const;

    MessageSender& m_sender;
    Session& m_session;
    MessagePieceCutter m_cutter;
    OwnedMessage m_message;
    Subscription* m_messageSubscription { nullptr };
    ServiceHandle m_service { nullptr };
    Subscription* m_serviceSubscription { nullptr };
    // A restart or a change may come from inside a send; it must not start a second loop.
    bool m_sending { false };
    bool m_detached { false };
    uint32_t m_restarts { 0 };
    // Pieces handed to the session and not yet answered: while any are, the message is in the
    // sender's window.
    uint32_t m_unanswered { 0 };
};
