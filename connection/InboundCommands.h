// The handlers of the server's answers and notices that belong to no conversation: "RESPONSE"
// (answers to requests), "URL" (web answers), "TILE" (map tiles), "ICON" (avatars of bridged contacts), "THROTTLE"
// and "BRIDGE REGISTER".
// They raise "messages.sent.timestamp" and "Connection/BridgeRegister/Reply" (api/Connection.h).
#pragma once

class Packet;
class Session;

void InstallInboundCommands(Session& session);

// The handlers, as the command table calls them.
int OnResponse(Session& session, Packet& packet);
int OnUrl(Session& session, Packet& packet);
int OnIcon(Session& session, Packet& packet);
int OnTile(Session& session, Packet& packet);
int OnThrottle(Session& session, Packet& packet);
int OnBridgeRegister(Session& session, Packet& packet);
