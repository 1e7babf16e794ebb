// The test API's injected failures: a call that the device may refuse is made to fail, so that a
// test can watch how the system takes the refusal.
#pragma once

#include <win/types.h>

// In this process, after the next `skip` calls of the named function, `count` calls fail with
// `error` (what GetLastError or WSAGetLastError then report), each returning what that function
// returns on failure: "socket" INVALID_SOCKET, "send" SOCKET_ERROR, "CreateThread" null. A count
// of 0 takes back what is left; other names are ignored.
PLATFORM_API void PlatformTest_FailCalls(const char* function, int skip, int count, DWORD error);
