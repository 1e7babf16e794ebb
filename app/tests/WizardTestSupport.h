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

// Whether `field` has the keys with its whole text chosen, as a field to put right comes back:
// typing then replaces the text and Back erases it.
inline ::testing::AssertionResult KeysOnWholeText(HWND field)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t length = TextOf(field).size();
    if (GetFocus() == field && start == 0 && end == length)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (GetFocus() == field ? "has" : "lacks") << " the keys, chooses " << start
                                         << " to " << end << " of " << length << " characters";
}

inline void SaveScreen(const std::string& name)
{
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    EXPECT_TRUE(PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/" + name + ".png").c_str()));
}

}
