#include "net/HostSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::net::host {

namespace {

sockaddr_in address_of(uint32_t address, uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = port;
    return a;
}

bool translate(int& level, int& option)
{
    if (level == 0xffff) {
        level = SOL_SOCKET;
        switch (option) {
        case 0x0001: option = SO_DEBUG; return true;
        case 0x0004: option = SO_REUSEADDR; return true;
        case 0x0008: option = SO_KEEPALIVE; return true;
        case 0x0020: option = SO_BROADCAST; return true;
        case 0x0080: option = SO_LINGER; return true;
        case 0x1001: option = SO_SNDBUF; return true;
        case 0x1002: option = SO_RCVBUF; return true;
        case 0x1007: option = SO_ERROR; return true;
        case 0x1008: option = SO_TYPE; return true;
        default: return false;
        }
    }
    if (level == 6 && option == 1) {
        level = IPPROTO_TCP;
        option = TCP_NODELAY;
        return true;
    }
    return false;
}

}

int Socket(int type, int protocol)
{
    return ::socket(AF_INET, (type == 2 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, protocol);
}

int Connect(int fd, uint32_t address, uint16_t port)
{
    sockaddr_in a = address_of(address, port);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

int Bind(int fd, uint32_t address, uint16_t port)
{
    sockaddr_in a = address_of(address, port);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

int Listen(int fd, int backlog)
{
    return ::listen(fd, backlog);
}

int Accept(int fd, uint32_t& address, uint16_t& port)
{
    sockaddr_in a {};
    socklen_t n = sizeof a;
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &n, SOCK_CLOEXEC);
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return accepted;
}

long Send(int fd, const void* data, size_t size, bool out_of_band)
{
    return ::send(fd, data, size, MSG_NOSIGNAL | (out_of_band ? MSG_OOB : 0));
}

long Receive(int fd, void* data, size_t size, bool peek, bool out_of_band)
{
    return ::recv(fd, data, size, (peek ? MSG_PEEK : 0) | (out_of_band ? MSG_OOB : 0));
}

long SendTo(int fd, const void* data, size_t size, uint32_t address, uint16_t port)
{
    sockaddr_in a = address_of(address, port);
    return ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

long ReceiveFrom(int fd, void* data, size_t size, uint32_t& address, uint16_t& port)
{
    sockaddr_in a {};
    socklen_t n = sizeof a;
    long got = ::recvfrom(fd, data, size, 0, reinterpret_cast<sockaddr*>(&a), &n);
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return got;
}

int Shutdown(int fd, int how)
{
    return ::shutdown(fd, how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR);
}

int LocalAddress(int fd, uint32_t& address, uint16_t& port)
{
    sockaddr_in a {};
    socklen_t n = sizeof a;
    int r = ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return r;
}

int PeerAddress(int fd, uint32_t& address, uint16_t& port)
{
    sockaddr_in a {};
    socklen_t n = sizeof a;
    int r = ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n);
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return r;
}

int SetOption(int fd, int level, int option, const void* value, size_t size)
{
    if (!translate(level, option)) {
        errno = ENOPROTOOPT;
        return -1;
    }
    if (option == SO_LINGER && level == SOL_SOCKET && size >= 4) {
        // The device's linger record holds two 16-bit fields.
        uint16_t fields[2];
        std::memcpy(fields, value, 4);
        ::linger l { fields[0], fields[1] };
        return ::setsockopt(fd, level, option, &l, sizeof l);
    }
    int number = 0;
    std::memcpy(&number, value, size < sizeof number ? size : sizeof number);
    return ::setsockopt(fd, level, option, &number, sizeof number);
}

int GetOption(int fd, int level, int option, void* value, size_t& size)
{
    if (!translate(level, option)) {
        errno = ENOPROTOOPT;
        return -1;
    }
    int number = 0;
    socklen_t n = sizeof number;
    if (::getsockopt(fd, level, option, &number, &n) != 0)
        return -1;
    size = size < sizeof number ? size : sizeof number;
    std::memcpy(value, &number, size);
    return 0;
}

int PendingError(int fd)
{
    int error = 0;
    socklen_t n = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n);
    return error;
}

std::vector<uint32_t> Lookup(const std::string& name, int& error)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    std::vector<uint32_t> out;
    if (r != 0) {
        error = r == EAI_AGAIN ? 2 : (r == EAI_NONAME || r == EAI_NODATA) ? 1 : 3;
        return out;
    }
    for (addrinfo* a = found; a; a = a->ai_next)
        out.push_back(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    error = out.empty() ? 1 : 0;
    return out;
}

}
