// Benchmarks of the program's own windows: on a device root of the run's own and a 480x640
// screen at 192 DPI; what the toolkit and the library made goes back before the root goes.
#pragma once

#include "OwnDeviceRoot.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <platform_test.h>

inline int RunProgramBenchmarks(int argc, char** argv, const bool& failed)
{
    return RunBenchmarksOnOwnDeviceRoot(
        argc, argv, failed, [] { PlatformTest_ConfigureScreen(480, 640, 192, u"PocketPC"); },
        [] {
            ResetFonts();
            ReleaseThemeManager();
            QV_API_Cleanup();
        });
}
