// The messaging service's own host: the server a session tries first, and the address by which
// the phone picks the network its data connection is opened for.
#pragma once

inline constexpr const char* kServiceHost = "im.morvanta.net";
