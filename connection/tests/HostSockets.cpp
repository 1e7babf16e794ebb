#include "HostSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hostsockets {

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A server that stops answering fails the test at this cap instead of hanging it.
constexpr int kWaitSeconds = 60;

void LimitWaits(int s)
{
    timeval limit { kWaitSeconds, 0 };
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}

int FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

bool Accepts(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return up;
}

std::string ExchangeLine(int port, const std::string& line)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    std::string answer;
    LimitWaits(s);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request = line + "\n";
        if (write(s, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            ssize_t n = 0;
            while ((answer.empty() || answer.back() != '\n') && (n = read(s, chunk, sizeof chunk)) > 0)
                answer.append(chunk, static_cast<size_t>(n));
        }
    }
    close(s);
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

Peer::Peer()
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 8);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
}

Peer::~Peer()
{
    Shut();
    close(m_listener);
}

void Peer::Accept()
{
    pollfd waiting { m_listener, POLLIN, 0 };
    if (poll(&waiting, 1, kWaitSeconds * 1000) != 1)
        return;
    m_peer = accept(m_listener, nullptr, nullptr);
    if (m_peer >= 0)
        LimitWaits(m_peer);
}

bool Peer::Write(const std::string& bytes)
{
    return write(m_peer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string Peer::Read()
{
    char chunk[4096];
    ssize_t n = read(m_peer, chunk, sizeof chunk);
    return n > 0 ? std::string(chunk, static_cast<size_t>(n)) : std::string();
}

void Peer::Shut()
{
    if (m_peer >= 0)
        close(m_peer);
    m_peer = -1;
}

}
