#pragma once

#include <api/Types.h>

#include <cstdint>
#include <string>

// The text of a packet the library sends itself: the command line, "Content-Length" of the
// body, "Mesg-Id" of a fresh identifier, a blank line, then the body.
std::string BuildPacket(const char* command, const std::string& body);

// Sends the data map's encoding as the body of a packet through "Connection/SendPacket";
// returns the named function's result (0 when nobody registered it or the session is offline).
intptr_t SendDataMapPacket(const char* command, DataMapHandle body);
