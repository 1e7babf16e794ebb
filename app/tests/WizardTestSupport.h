// What the in-process wizard tests share: phrases and window texts as the user reads them, the
// "ok" soft key, the wizard's status text and a picture for the gallery.
#pragma once

#include "ProgramLoop.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <toolkit/WizardForm.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace wizardtest {

inline std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

inline std::u16string TextOf(HWND window)
{
    WCHAR text[256] {};
    GetWindowTextW(window, text, 256);
    return text;
}

inline void Ok(HWND wizard)
{
    ASSERT_TRUE(platform_test::PressSoftKey(wizard, 0));
    PumpAsProgram();
}

inline std::u16string StatusText(WizardForm* wizard)
{
    return wizard && wizard->statusLabel() ? TextOf(wizard->statusLabel()->hwnd()) : std::u16string();
}

// The presence the user's own service is signed in with; 0 signed out.
inline void SetPrimaryState(int32_t state)
{
    OwnedService primary(QV_GetPrimaryService());
    ServiceData data {};
    data.size = sizeof data;
    data.mask = kServiceMaskState;
    data.state = state;
    QV_SetServiceData(primary.Get(), &data);
}

// A network the server bridges to, "Test network"; the caller deletes the type.
inline ServiceTypeHandle CreateTestNetwork()
{
    ServiceTypeData type {};
    type.size = sizeof type;
    type.mask = kServiceTypeMaskDescription | kServiceTypeMaskCode;
    type.code = "testnet";
    type.description = "Test network";
    type.typeNumber = 1;
    return QV_CreateServiceType(&type);
}

inline void SaveScreen(const std::string& name)
{
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    EXPECT_TRUE(PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/" + name + ".png").c_str()));
}

}
