// A packet the server answers later with a "RESPONSE" carrying its "Mesg-Id", and what to do
// with that answer. Requests have no time-out: an answer, a failed send or the session's end
// finishes them.
#pragma once

#include "Packet.h"

#include <cstdint>

// Handed to the callbacks of callback-style requests; crosses into other modules.
struct RequestResult {
    int64_t code;
    const char* text;
};
static_assert(sizeof(RequestResult) == 16, "RequestResult layout");

// Code of a request that could not be sent, or was pending when the session ended.
inline constexpr int64_t kRequestNotConnected = 100;

class Request {
public:
    // Takes the packet's "Mesg-Id", or gives it a fresh one when it has none.
    explicit Request(const Packet& packet);
    virtual ~Request() = default;

    // code 0 success or an intermediate answer, 100 not sent or session ended; text null for a
    // code made here. True when finished, false to keep waiting.
    virtual bool OnResult(int64_t code, const char* text) = 0;

    int64_t MesgId() const { return m_mesgId; }
    Packet& RequestPacket() { return m_packet; }
    // Whether the packet ever went into an open connection: only then may the server have it.
    bool Written() const { return m_written; }
    void MarkWritten() { m_written = true; }

private:
    int64_t m_mesgId { 0 };
    Packet m_packet;
    bool m_written { false };
};

typedef intptr_t (*RequestCallback)(void* userData, RequestResult* result);

// Calls its caller back with the result, once.
class CallbackRequest : public Request {
public:
    CallbackRequest(const Packet& packet, RequestCallback callback, void* userData);
    bool OnResult(int64_t code, const char* text) override;

private:
    RequestCallback m_callback { nullptr };
    void* m_userData { nullptr };
};
