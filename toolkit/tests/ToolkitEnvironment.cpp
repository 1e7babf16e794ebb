// Each test process gets a device of its own, so settings one run stores never reach the next.
// The fonts and the library state the toolkit creates on first use live for the whole process;
// they are given back before the process ends so that only real leaks are reported.
#include <toolkit/FontCache.h>

#include <api/Api.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ToolkitEnvironment : public ::testing::Environment {
public:
    ToolkitEnvironment()
    {
        char pattern[] = "/tmp/toolkit-device-XXXXXX";
        if (mkdtemp(pattern))
            setenv("DEVICE_ROOT", pattern, 1);
    }

    void TearDown() override
    {
        ResetFonts();
        QV_API_Cleanup();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}
