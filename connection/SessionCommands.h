// The sign-in and the command handlers of the road to "online", and the failure texts'
// classification.
#pragma once

#include "Request.h"

#include <cstdint>
#include <string>

class Session;

// Status code for a refusal text of the service.
int32_t ClassifyLogonFailure(const std::string& text);
// Status code for a refusal text a bridged network gave.
int32_t ClassifyBridgeReason(const std::string& text);

// "MESG STORED": code 0 is an intermediate answer; any other code ends it and, in state 70,
// brings the session online.
class StoredMessagesRequest : public Request {
public:
    // Lives in the session's requests: the session outlives it.
    StoredMessagesRequest(const Packet& packet, Session& session) : Request(packet), m_session(session) { }
    bool OnResult(int64_t code, const char* text) override;

private:
    Session& m_session;
};

void InstallSessionCommands(Session& session);
