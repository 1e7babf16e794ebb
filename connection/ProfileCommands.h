// The handlers of the server's profile: "SUB PROFILE" (the whole profile at sign-in, then the
// parts that change) and "SUB PROFILE QUERY RESULT" (another contact's profile).
#pragma once

class Packet;
class Session;

// 0 when the body does not parse (nothing of it is applied), else 1.
int OnSubProfile(Session& session, Packet& packet);
int OnSubProfileQueryResult(Session& session, Packet& packet);

void InstallProfileCommands(Session& session);
