#include "ProxyTunnel.h"

#include "PacketConnection.h"

#include <api/Settings.h>

#include <cstring>

std::string ProxyConnectRequest(int32_t proxyType, const std::string& target, const std::string& user,
                                const std::string& password)
{
    if (proxyType == 1)
        return "CONNECT " + target + " HTTP/1.0\n\n";
    if (proxyType == 2) {
        std::string credentials = user + ":" + password;
        return "CONNECT " + target + " HTTP/1.0\nProxy-Authorization: Basic "
            + Base64Encode(reinterpret_cast<const uint8_t*>(credentials.data()), credentials.size()) + "\n\n";
    }
    return std::string();
}

void SendProxyConnect(PacketConnection& connection, int32_t proxyType, const std::string& target)
{
    char user[128] = {};
    char password[128] = {};
    QV_GetSettingString("Connection/Proxy/Username", "", user, sizeof user);
    QV_GetSettingString("Connection/Proxy/Password", "", password, sizeof password);
    connection.SendRaw(ProxyConnectRequest(proxyType, target, user, password));
}

std::string Base64Encode(const uint8_t* bytes, size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < length)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < length)
            group |= bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < length ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < length ? alphabet[group & 63] : '=';
    }
    return out;
}

std::string UrlEncodeString(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

int32_t UrlEncode(const char* text, char* buffer, int32_t size)
{
    std::string encoded = UrlEncodeString(text ? text : "");
    int32_t needed = static_cast<int32_t>(encoded.size()) + 1;
    if (buffer && size >= needed)
        std::memcpy(buffer, encoded.c_str(), static_cast<size_t>(needed));
    return needed;
}
