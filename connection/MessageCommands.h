// The "MESG" handler: the server's messages, whole or in pieces, become messages of the store.
#pragma once

class Session;
class Packet;

// Creates the message of a first piece, or appends a later piece to its message. Always 1.
int OnMesg(Session& session, Packet& packet);

void InstallMessageCommands(Session& session);
