// The handlers of the server's answers and notices that belong to no conversation: "RESPONSE"
// (answers to requests), "URL" (web answers), "ICON" (avatars of bridged contacts), "THROTTLE"
// and "BRIDGE REGISTER".
//
// Events raised:
//   "messages.sent.timestamp"          int32[2]*: seconds and microseconds of a "RESPONSE"'s
//                                      "Timestamp"
//   "Connection/BridgeRegister/Reply"  BridgeRegisterReply*: valid during the raise only
#pragma once

#include <cstdint>

class Session;

struct BridgeRegisterReply {
    int64_t transactionId;
    // The packet's body followed by a zero byte.
    const char* body;
    int32_t length;
};

class Packet;

void InstallInboundCommands(Session& session);

// The handlers, as the command table calls them.
int OnResponse(Session& session, Packet& packet);
int OnUrl(Session& session, Packet& packet);
int OnIcon(Session& session, Packet& packet);
int OnThrottle(Session& session, Packet& packet);
int OnBridgeRegister(Session& session, Packet& packet);
