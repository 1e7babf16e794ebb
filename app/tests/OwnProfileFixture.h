// The settings window while signed in, with the user's own contact (whose user data is the
// api's profile) answered by the primary service, and the device clock held at noon on
// 14 June 2026 in UTC.
#pragma once

#include "SettingsWindowFixture.h"

#include <api/Connection.h>
#include <api/OwnedHandle.h>
#include <toolkit/ComboBox.h>

#include <platform/DeviceSimulator.h>

#include <string>

inline SYSTEMTIME Utc(int year, int month, int day, int hour = 12)
{
    SYSTEMTIME time {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    return time;
}

class OwnProfileTest : public SettingsWindowTest {
protected:
    OwnProfileTest()
    {
        platform::simulator::SetTimeZone("UTC0");
        platform::simulator::SetClock(Utc(2026, 6, 14), false);
        profile = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
        QV_SetVariantLong(kVariantConnectionState, 100);
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskUserData | kContactMaskId;
        data.id = 77;
        data.userData = profile;
        me.Reset(QV_CreateContact(&data));
        primary.Reset(QV_GetPrimaryService());
        QV_RegisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary.Get()).c_str(), &Me, me.Get());
    }
    ~OwnProfileTest() override
    {
        Close();
        QV_UnregisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary.Get()).c_str());
        QV_SetVariantLong(kVariantConnectionState, 0);
        platform::simulator::UseHostClock();
    }
    static intptr_t Me(void* context, void*)
    {
        return reinterpret_cast<intptr_t>(QV_DuplicateContactHandle(static_cast<ContactHandle>(context)));
    }

    template <class Page>
    Page* OpenPage()
    {
        SettingsWindow* window = Open();
        return window ? ShowPage<Page>(window) : nullptr;
    }
    static int Selected(ComboBox& chooser)
    {
        return static_cast<int>(SendMessageW(chooser.hwnd(), CB_GETCURSEL, 0, 0));
    }
    static std::u16string TextOf(HWND window)
    {
        WCHAR text[600] {};
        GetWindowTextW(window, text, 600);
        return text;
    }

    // The api's own profile, which the own contact's user data is as well.
    DataMapHandle profile { nullptr };
    OwnedContact me;
    OwnedService primary;
};

