// The requests of a bridge's own commands; each finishes with any answer. They reach the bridges
// through the session: the plug-in's stop ends the session after the bridge manager has gone.
#pragma once

#include "Request.h"

class Session;

// "BRIDGE ON" and "BRIDGE OFF": a refusal clears the presence asked for; an accepted "off"
// empties the bridge (an accepted "on" waits for the server's own "BRIDGE ON").
class BridgeOnOffRequest : public Request {
public:
    BridgeOnOffRequest(const Packet& packet, Session& session);
    bool OnResult(int64_t code, const char* text) override;

private:
    Session& m_session;
};

// The deletion of a bridge: once done, its section of the profile goes and the bridge is dropped.
class DeleteBridgeRequest : public Request {
public:
    DeleteBridgeRequest(const Packet& packet, Session& session);
    bool OnResult(int64_t code, const char* text) override;

private:
    Session& m_session;
};
