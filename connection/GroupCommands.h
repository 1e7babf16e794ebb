// The server's changes to a group the user is in: "GROUP ADMIN" (an administrator's action on a
// member, always shown as a "morvanta/x-admin" message) and "GROUP UPDATE" (name, description,
// member profiles, joins and leaves; joins and leaves shown as "morvanta/x-group" messages while
// "Display/GroupTraffic" is on).
#pragma once

class Packet;
class Session;

void InstallGroupCommands(Session& session);

int OnGroupAdmin(Session& session, Packet& packet);
int OnGroupUpdate(Session& session, Packet& packet);
