#include <winsock2.h>

#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class Winsock : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }

    // A listening socket on a free loopback port.
    SOCKET Listen(u_short& port)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(s, SOMAXCONN), 0);
        int n = sizeof a;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &n), 0);
        port = a.sin_port;
        return s;
    }
    static sockaddr_in Loopback(u_short port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = port;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        return a;
    }
    static int Wait(SOCKET s, bool write, int seconds)
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval t { seconds, 0 };
        return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &t);
    }
};

TEST_F(Winsock, NonBlockingConnectSendAndReceiveOverLoopback)
{
    u_short port;
    SOCKET server = Listen(port);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(client, INVALID_SOCKET);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
    sockaddr_in a = Loopback(port);
    if (connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) == SOCKET_ERROR) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    ASSERT_EQ(Wait(client, true, 10), 1);

    SOCKET peer = accept(server, nullptr, nullptr);
    ASSERT_NE(peer, INVALID_SOCKET);
    char buffer[64];
    EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10035);

    EXPECT_EQ(send(client, "hello", 5, 0), 5);
    EXPECT_EQ(recv(peer, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    EXPECT_EQ(send(peer, "world!", 6, 0), 6);
    ASSERT_EQ(Wait(client, false, 10), 1);
    u_long pending = 0;
    EXPECT_EQ(ioctlsocket(client, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 6u);
    EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 6);

    closesocket(peer);
    ASSERT_EQ(Wait(client, false, 10), 1);
    EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 0); // orderly close
    closesocket(client);
    closesocket(server);
}

TEST_F(Winsock, SocketValuesAreNeverZeroNorReused)
{
    std::vector<SOCKET> seen;
    for (int i = 0; i < 8; ++i) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(s, INVALID_SOCKET);
        EXPECT_NE(s, 0u);
        for (SOCKET old : seen)
            EXPECT_NE(s, old);
        seen.push_back(s);
        EXPECT_EQ(closesocket(s), 0);
    }
    EXPECT_EQ(send(seen.front(), "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(seen.front()), SOCKET_ERROR);
}

struct SelectJob {
    SOCKET socket;
    int result = 0;
    int error = 0;
};

TEST_F(Winsock, ClosingWakesAThreadInSelectAndItsValueStaysDead)
{
    u_short port;
    SOCKET server = Listen(port);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Loopback(port);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    SOCKET peer = accept(server, nullptr, nullptr);

    SelectJob job { client };
    HANDLE worker = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* job = static_cast<SelectJob*>(p);
        fd_set readable {}, failed {};
        FD_ZERO(&readable);
        FD_ZERO(&failed);
        FD_SET(job->socket, &readable);
        FD_SET(job->socket, &failed);
        timeval t { 60, 0 };
        job->result = select(0, &readable, nullptr, &failed, &t);
        job->error = WSAGetLastError();
        return 0;
    }, &job, 0, nullptr);
    Sleep(50);
    EXPECT_EQ(closesocket(client), 0);
    // A new socket may get the old descriptor number on the host; it must not be confused with it.
    SOCKET next = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(next, client);
    ASSERT_EQ(WaitForSingleObject(worker, 30000), WAIT_OBJECT_0); // long before the select's own minute
    CloseHandle(worker);
    EXPECT_EQ(job.result, SOCKET_ERROR);
    EXPECT_EQ(job.error, WSAENOTSOCK);
    EXPECT_EQ(Wait(client, false, 0), SOCKET_ERROR);
    closesocket(next);
    closesocket(peer);
    closesocket(server);
}

TEST_F(Winsock, BlockingConnectToAClosedPortIsRefused)
{
    u_short port;
    SOCKET server = Listen(port);
    closesocket(server);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Loopback(port);
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(client);
}

TEST_F(Winsock, NamesAndAddresses)
{
    hostent* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->h_length, 4);
    in_addr first;
    memcpy(&first, local->h_addr, 4);
    EXPECT_STREQ(inet_ntoa(first), "127.0.0.1");

    platform::simulator::MapHost("server.example", "10.1.2.3");
    hostent* mapped = gethostbyname("server.example");
    ASSERT_NE(mapped, nullptr);
    memcpy(&first, mapped->h_addr_list[0], 4);
    EXPECT_STREQ(inet_ntoa(first), "10.1.2.3");
    EXPECT_EQ(mapped->h_addr_list[1], nullptr);

    struct Case {
        const char* text;
        unsigned long expected;
    };
    const Case cases[] = {
        { "127.0.0.1", htonl(0x7f000001) },
        { "10.1.2.3", htonl(0x0a010203) },
        { "256.1.1.1", INADDR_NONE },
        { "1.2.3", INADDR_NONE },
        { "1.2.3.4x", INADDR_NONE },
        { "", INADDR_NONE },
    };
    for (const auto& c : cases)
        EXPECT_EQ(inet_addr(c.text), c.expected) << c.text;
}

TEST(WinsockStartup, IsNeededAndCounted)
{
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSACleanup(), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); // one start-up still holds
    EXPECT_NE(s, INVALID_SOCKET);
    closesocket(s);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

}
