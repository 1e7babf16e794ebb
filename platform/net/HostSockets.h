// The host's socket calls behind neutral types, for the Winsock layer (whose own header names
// the same functions and records and so cannot include the host's). Addresses are IPv4 in
// network byte order; results are the host's, with errno set on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net::host {

int Socket(int type, int protocol);
int Connect(int fd, uint32_t address, uint16_t port);
int Bind(int fd, uint32_t address, uint16_t port);
int Listen(int fd, int backlog);
int Accept(int fd, uint32_t& address, uint16_t& port);
long Send(int fd, const void* data, size_t size, bool out_of_band);
long Receive(int fd, void* data, size_t size, bool peek, bool out_of_band);
long SendTo(int fd, const void* data, size_t size, uint32_t address, uint16_t port);
long ReceiveFrom(int fd, void* data, size_t size, uint32_t& address, uint16_t& port);
int Shutdown(int fd, int how); // 0 receive, 1 send, 2 both
int LocalAddress(int fd, uint32_t& address, uint16_t& port);
int PeerAddress(int fd, uint32_t& address, uint16_t& port);
// Options by the device's numbering (SOL_SOCKET 0xffff / IPPROTO_TCP 6 and their names).
int SetOption(int fd, int level, int option, const void* value, size_t size);
int GetOption(int fd, int level, int option, void* value, size_t& size);
int PendingError(int fd);
// IPv4 addresses of a name, or an empty list; `error` is the lookup's failure kind
// (0, 1 not found, 2 try again, 3 failure).
std::vector<uint32_t> Lookup(const std::string& name, int& error);

}
