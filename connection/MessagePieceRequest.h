// One piece of an outgoing message waiting for the server's "RESPONSE": code 4 confirms its bytes,
// any other code fails the message, and a piece lost with the session either starts the message
// again (when nothing of it can have reached the server) or fails it.
#pragma once

#include "Request.h"

#include <api/OwnedHandle.h>

#include <memory>

class MessageTracker;

class MessagePieceRequest : public Request {
public:
    // Holds a reference of its own to the message; the tracker may be gone when the answer comes.
    MessagePieceRequest(const Packet& packet, MessageHandle message, std::weak_ptr<MessageTracker> tracker);

    bool OnResult(int64_t code, const char* text) override;

    static constexpr int64_t kConfirmed = 4;
    static constexpr int64_t kNotAllowed = 13;

private:
    void Settle(int64_t code);
    void Confirm();
    void Fail(int64_t code);
    static void PostNotAllowedEvent(ContactHandle contact);

    OwnedMessage m_message;
    std::weak_ptr<MessageTracker> m_tracker;
    // The id the message had when this piece left; a restart since gives the message a new one.
    int64_t m_attemptId { 0 };
    bool m_firstPiece { false };
    uint32_t m_length { 0 };
};
