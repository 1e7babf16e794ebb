// The requests waiting for their "RESPONSE", by Mesg-Id.
#pragma once

#include "Request.h"

#include <functional>
#include <map>
#include <memory>

class PacketConnection;

class RequestRegistry {
public:
    // The connection state is read at every send: requests need a session that is not offline.
    RequestRegistry(PacketConnection& connection, std::function<int32_t()> connectionState);

    // Whether the server has signed the session in, so that it takes requests: from the sign-in
    // profile's steps on, and online. Before that (connecting, "LOGON" sent, resuming)
    // the server ignores them and no answer would ever come.
    static bool ServerTakesRequests(int32_t state);

    // Stores the request when not offline and writes it once the server takes requests (held
    // until then); when offline finishes it with 100 at once.
    void Send(std::shared_ptr<Request> request);
    void Add(std::shared_ptr<Request> request);
    void OnResponse(int64_t mesgId, int64_t code, const char* text);
    // Writes the held requests, in Mesg-Id order: the server has just signed the session in.
    void WriteHeld();
    void ResendAll();
    // Every pending request gets 100 and is removed.
    void FailAll();
    size_t Count() const { return m_pending.size(); }

private:
    PacketConnection& m_connection;
    std::function<int32_t()> m_connectionState;
    std::map<int64_t, std::shared_ptr<Request>> m_pending;
};
