// Failures a test injects through PlatformTest_FailCalls, taken by the calls they stand for.
#pragma once

#include <windows.h>

#include <optional>

namespace platform::faults {

enum class Call { Socket, Send, CreateThread };

// The error this call is to fail with, when it is to fail; counts the call.
std::optional<DWORD> TakeFailure(Call call);

}
