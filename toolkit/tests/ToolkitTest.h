// A test of the toolkit on a fresh device: no settings, the default face, no fonts or themes made
// yet, and the library state given back afterwards.
#pragma once

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <DeviceTest.h>

class ToolkitTest : public testdevice::DeviceTest {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

private:
    static void Clean()
    {
        ReleaseThemeManager();
        QV_API_Cleanup();
        // The face outlives the library state; every test starts from the default one.
        SetFontName(u"Tahoma");
        ResetFonts();
        QV_API_Cleanup();
    }
};
