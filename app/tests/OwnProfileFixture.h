// The service settings window of the user's own account while signed in, with the user's own
// contact (whose user data is the api's profile) answered by the primary service, and the device
// clock held at noon on 14 June 2026 in UTC.
#pragma once

#include "SettingsWindowFixture.h"

#include "accounts/ServiceSettingsWindow.h"

#include <api/Connection.h>
#include <api/OwnedHandle.h>
#include <toolkit/ComboBox.h>
#include <toolkit/ListControl.h>

#include <platform/DeviceSimulator.h>

#include "contacts/ProfileLineItem.h"

#include <api/Location.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using Entries = std::map<std::string, std::string>;

// An encoded data map of the entries.
inline std::string Encode(const Entries& entries)
{
    OwnedDataMap map = OwnedDataMap::New();
    for (const auto& [key, value] : entries)
        QV_SetDataMapEntry(map.Get(), key.c_str(), value.data(), static_cast<int32_t>(value.size()));
    std::string bytes(static_cast<size_t>(QV_EncodeDataMap(map.Get(), nullptr)), '\0');
    QV_EncodeDataMap(map.Get(), bytes.data());
    return bytes;
}

// A named place with a position.
inline LocationData Place(const char* name, const char* country, float latitude, float longitude)
{
    LocationData location {};
    location.size = sizeof location;
    location.mask = kLocationMaskName | kLocationMaskCountry | kLocationMaskLatitude | kLocationMaskLongitude;
    std::strncpy(location.name, name, sizeof location.name - 1);
    std::strncpy(location.country, country, sizeof location.country - 1);
    location.latitude = latitude;
    location.longitude = longitude;
    return location;
}

// The place as a profile's "home" value: an encoded map holding it.
inline std::string HomeValue(LocationData location)
{
    OwnedDataMap map = OwnedDataMap::New();
    QV_SetLocationData(map.Get(), &location, 1);
    std::string bytes(static_cast<size_t>(QV_EncodeDataMap(map.Get(), nullptr)), '\0');
    QV_EncodeDataMap(map.Get(), bytes.data());
    return bytes;
}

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
        ServiceData service {};
        service.size = sizeof service;
        service.mask = kServiceMaskAutoConnect | kServiceMaskState;
        service.autoConnect = 1;
        service.state = 1;
        QV_SetServiceData(primary.Get(), &service);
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

    // The window as the service menu's "edit service" opens it, on the tab of the page.
    template <class Page>
    Page* OpenPage()
    {
        ServiceSettingsWindow* window = GetServiceSettingsWindow();
        if (!window)
            return nullptr;
        window->SetService(primary.Get(), 1);
        window->Show();
        PlatformTest_RunUntilIdle();
        return ShowPage<Page>(window);
    }
    static ServiceSettingsWindow* Window() { return Components().serviceSettingsWindow; }
    void Close()
    {
        if (ServiceSettingsWindow* window = Window())
            DestroyWindow(window->hwnd());
        SettingsWindowTest::Close();
    }
    // The texts of a list of profile lines.
    static std::vector<std::u16string> Lines(ListControl& list)
    {
        std::vector<std::u16string> lines;
        for (const SharedHandle<ListItem>& row : list.GetRows())
            lines.push_back(static_cast<ProfileLineItem*>(row.Get())->Text());
        return lines;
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

