// The update library's HTTP client: one request and one reply per connection, read from the
// socket as it arrives (status line, header lines, then the body, counted by its
// "Content-Length" or running to the close of the connection).
#pragma once

#include <net/LineSocket.h>
#include <net/Packet.h>

#include <cstdint>
#include <string>
#include <string_view>

class HttpConnection : public LineSocket {
public:
    enum ReadState : int32_t { kStatusLine = 0, kHeaders = 1, kBody = 2, kComplete = 3 };

    // Serialises the request, appends it to the send buffer and flushes.
    void SendRequest();

    void OnConnected() override;
    void OnClosed() override;
    void OnReceived() override;
    // Bytes that came in, read as the socket's own would be.
    void Arrive(std::string_view bytes);

    int32_t CurrentReadState() const { return m_readState; }
    Packet& Request() { return m_request; }
    Packet& Reply() { return m_reply; }
    // The most body bytes the reply may bring, announced or not; past it the transfer fails.
    void SetBodyLimit(uint64_t limit) { m_bodyLimit = limit; }

    // A status or header line longer than this ends the connection: no reply needs one.
    static constexpr size_t kMaxLineLength = 8192;
    // And so does a header block longer than this.
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    // Room made for an announced body at once; a larger body grows as it arrives.
    static constexpr size_t kMaxReserve = 16 * 1024 * 1024;

protected:
    bool OnHeadersComplete() override;
    bool OnHeader(const std::string& name, const std::string& value) override;
    // The reply is complete (or, without a length, the connection closed after its body).
    virtual void OnResponse(Packet& reply) { (void)reply; }
    // Body bytes held so far and the bytes announced.
    virtual void OnProgress(uint32_t received, uint32_t total) { (void)received, (void)total; }
    // The body passed the limit: nothing of it is delivered, and the connection closes after.
    virtual void OnTooLarge() { }

private:
    // One step of reading; false when it needs more bytes.
    bool ReadStep();
    bool ReadHeaderBlock();
    bool ReadBody();
    // Ends a transfer whose body passed the limit.
    void Refuse();
    // -1 without a usable "Content-Length".
    int64_t AnnouncedLength() const;

    int32_t m_readState { kStatusLine };
    uint64_t m_bodyLimit { UINT32_MAX };
    size_t m_headerBytes { 0 };
    Packet m_request;
    Packet m_reply;
};
