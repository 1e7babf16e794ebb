#include <platform_fault_test.h>
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

DWORD WINAPI Nothing(LPVOID)
{
    return 0;
}

// A call made to fail works for the calls skipped, fails its count with the error given, then
// works again; taking the count back leaves it working at once.
TEST(FaultInjection, CallsFailTheirCountAfterThoseSkippedThenWorkAgain)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET pair[2] = {};
    {
        // A connected pair over loopback, for send.
        SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        int length = sizeof address;
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        pair[0] = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_EQ(connect(pair[0], reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        pair[1] = accept(listener, nullptr, nullptr);
        ASSERT_NE(pair[1], INVALID_SOCKET);
        closesocket(listener);
    }
    struct Case {
        const char* function;
        DWORD error;
        // Makes the call; true when it succeeded (what it made is let go), else its error.
        std::function<bool(DWORD&)> call;
    };
    const Case cases[] = {
        { "socket", WSAENOBUFS,
            [](DWORD& error) {
                SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
                error = static_cast<DWORD>(WSAGetLastError());
                if (s == INVALID_SOCKET)
                    return false;
                closesocket(s);
                return true;
            } },
        { "send", WSAEWOULDBLOCK,
            [&](DWORD& error) {
                const int sent = send(pair[0], "x", 1, 0);
                error = static_cast<DWORD>(WSAGetLastError());
                return sent == 1;
            } },
        { "CreateThread", ERROR_NOT_ENOUGH_MEMORY,
            [](DWORD& error) {
                HANDLE thread = CreateThread(nullptr, 0, &Nothing, nullptr, 0, nullptr);
                error = GetLastError();
                if (!thread)
                    return false;
                WaitForSingleObject(thread, INFINITE);
                CloseHandle(thread);
                return true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        PlatformTest_FailCalls(c.function, 1, 2, c.error);
        const bool expected[] = { true, false, false, true };
        for (bool works : expected) {
            DWORD error = 0;
            EXPECT_EQ(c.call(error), works);
            if (!works) {
                EXPECT_EQ(error, c.error);
            }
        }
        PlatformTest_FailCalls(c.function, 0, 5, c.error);
        PlatformTest_FailCalls(c.function, 0, 0, 0);
        DWORD error = 0;
        EXPECT_TRUE(c.call(error)) << "after the count was taken back";
    }
    closesocket(pair[0]);
    closesocket(pair[1]);
    WSACleanup();
}

}
