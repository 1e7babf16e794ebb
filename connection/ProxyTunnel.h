// The HTTP "CONNECT" tunnel through a proxy, and the two text encodings the plug-in uses.
#pragma once

#include <cstdint>
#include <string>

class PacketConnection;

// Appends the tunnel request for target ("host:port") and flushes; type 1 plain, type 2 with
// basic authorisation from the proxy settings, any other type sends nothing.
void SendProxyConnect(PacketConnection& connection, int32_t proxyType, const std::string& target);
std::string ProxyConnectRequest(int32_t proxyType, const std::string& target, const std::string& user,
                                const std::string& password);

std::string Base64Encode(const uint8_t* bytes, size_t length);
// Size needed (encoded length + 1); writes the text only when buffer holds that many bytes.
int32_t UrlEncode(const char* text, char* buffer, int32_t size);
std::string UrlEncodeString(const std::string& text);
