// The connection tests' way to the device fixture, until they include <DeviceTest.h> themselves.
// It keeps the system headers they have been getting from here.
#pragma once

#include <DeviceTest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testdevice {

inline std::string MakeRoot()
{
    return Root();
}

}
