// Winsock 2 over the host's sockets. SOCKET values are never 0 and never reused, so a socket
// value kept by another thread after closesocket never names a new socket; closesocket wakes
// every thread waiting on the socket in select, connect, send or recv.
//
// The socket functions have C++ linkage here: they stand beside the host's own socket API
// (which a file including this header must not include).
#pragma once

#include <windows.h>

#include <sys/select.h> // struct timeval; its fd_set is replaced below
#include <sys/types.h>  // u_char, u_short, u_int, u_long

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO

typedef UINT_PTR SOCKET;

#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define FD_SETSIZE 64
struct WinsockFdSet {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
};
#define fd_set WinsockFdSet
int __WSAFDIsSet(SOCKET s, fd_set* set);
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_ISSET(s, set) __WSAFDIsSet((SOCKET)(s), (fd_set*)(set))
#define FD_SET(s, set)                                                                    \
  do {                                                                                    \
    fd_set* fd_set_ = (fd_set*)(set);                                                     \
    u_int i_;                                                                             \
    for (i_ = 0; i_ < fd_set_->fd_count; ++i_)                                            \
      if (fd_set_->fd_array[i_] == (SOCKET)(s))                                           \
        break;                                                                            \
    if (i_ == fd_set_->fd_count && fd_set_->fd_count < FD_SETSIZE)                        \
      fd_set_->fd_array[fd_set_->fd_count++] = (SOCKET)(s);                               \
  } while (0)
#define FD_CLR(s, set)                                                                    \
  do {                                                                                    \
    fd_set* fd_set_ = (fd_set*)(set);                                                     \
    for (u_int i_ = 0; i_ < fd_set_->fd_count; ++i_) {                                    \
      if (fd_set_->fd_array[i_] == (SOCKET)(s)) {                                         \
        fd_set_->fd_array[i_] = fd_set_->fd_array[--fd_set_->fd_count];                   \
        break;                                                                            \
      }                                                                                   \
    }                                                                                     \
  } while (0)

struct in_addr {
  union {
    struct { u_char s_b1, s_b2, s_b3, s_b4; } S_un_b;
    struct { u_short s_w1, s_w2; } S_un_w;
    uint32_t S_addr;
  } S_un;
};
#define s_addr S_un.S_addr
typedef struct in_addr IN_ADDR;

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};
struct sockaddr_in {
  short sin_family;
  u_short sin_port;
  struct in_addr sin_addr;
  char sin_zero[8];
};
typedef struct sockaddr SOCKADDR;
typedef struct sockaddr* PSOCKADDR;
typedef struct sockaddr* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct sockaddr_in* PSOCKADDR_IN;
typedef struct sockaddr_in* LPSOCKADDR_IN;

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef struct hostent HOSTENT;
typedef struct hostent* PHOSTENT;
typedef struct hostent* LPHOSTENT;

struct linger {
  u_short l_onoff;
  u_short l_linger;
};

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
} WSADATA, *LPWSADATA;

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY ((uint32_t)0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_NONE 0xffffffff
#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001
#define SOMAXCONN 5
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2
#define FIONREAD 0x4004667F
#define FIONBIO 0x8004667E

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// Start-up is counted: every WSAStartup needs its WSACleanup.
PLATFORM_API int WSAStartup(WORD version, LPWSADATA data);
PLATFORM_API int WSACleanup(void);
// The calling thread's last error (the thread's last-error value, in Winsock's numbers).
PLATFORM_API int WSAGetLastError(void);
PLATFORM_API void WSASetLastError(int error);

#define WINSOCK_API __attribute__((visibility("default")))
WINSOCK_API SOCKET socket(int family, int type, int protocol);
WINSOCK_API int closesocket(SOCKET s);
WINSOCK_API int connect(SOCKET s, const struct sockaddr* address, int length);
WINSOCK_API int bind(SOCKET s, const struct sockaddr* address, int length);
WINSOCK_API int listen(SOCKET s, int backlog);
WINSOCK_API SOCKET accept(SOCKET s, struct sockaddr* address, int* length);
WINSOCK_API int send(SOCKET s, const char* data, int length, int flags);
WINSOCK_API int recv(SOCKET s, char* data, int length, int flags);
WINSOCK_API int sendto(SOCKET s, const char* data, int length, int flags, const struct sockaddr* to, int to_length);
WINSOCK_API int recvfrom(SOCKET s, char* data, int length, int flags, struct sockaddr* from, int* from_length);
WINSOCK_API int shutdown(SOCKET s, int how);
// The first argument is ignored; the result counts the sockets set in all three sets.
WINSOCK_API int select(int ignored, fd_set* readable, fd_set* writable, fd_set* failed, const struct timeval* timeout);
WINSOCK_API int ioctlsocket(SOCKET s, long command, u_long* argument);
WINSOCK_API int setsockopt(SOCKET s, int level, int option, const char* value, int length);
WINSOCK_API int getsockopt(SOCKET s, int level, int option, char* value, int* length);
WINSOCK_API int getsockname(SOCKET s, struct sockaddr* address, int* length);
WINSOCK_API int getpeername(SOCKET s, struct sockaddr* address, int* length);
// Per-thread result, valid until the thread's next lookup. Names the device simulator maps
// ("host.<name>" entries) resolve to its addresses.
WINSOCK_API struct hostent* gethostbyname(const char* name);
WINSOCK_API int gethostname(char* name, int length);
WINSOCK_API unsigned long inet_addr(const char* text);
WINSOCK_API char* inet_ntoa(struct in_addr address);

inline u_short htons(u_short v) { return __builtin_bswap16(v); }
inline u_short ntohs(u_short v) { return __builtin_bswap16(v); }
inline uint32_t htonl(uint32_t v) { return __builtin_bswap32(v); }
inline uint32_t ntohl(uint32_t v) { return __builtin_bswap32(v); }
