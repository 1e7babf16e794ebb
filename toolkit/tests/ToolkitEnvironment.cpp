// The fonts, the themes and the library state the toolkit creates on first use live for the whole process;
// they are given back before the process ends so that only real leaks are reported.
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <gtest/gtest.h>

namespace {

class ToolkitEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        ReleaseThemeManager();
        ResetFonts();
        QV_API_Cleanup();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}
