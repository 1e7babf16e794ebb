// A packet the server answers later with a "RESPONSE" carrying its "Mesg-Id", and what to do
// with that answer. Requests have no time-out: an answer, a failed send or the session's end
// finishes them.
#pragma once

#include <net/Packet.h>

#include <api/Connection.h>

#include <cstdint>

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

// Calls its caller back with the result, once.
class CallbackRequest : public Request {
public:
    CallbackRequest(const Packet& packet, RequestCallback callback, void* userData);
    bool OnResult(int64_t code, const char* text) override;

private:
    RequestCallback m_callback { nullptr };
    void* m_userData { nullptr };
};
