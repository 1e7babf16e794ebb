#include "contacts/ProfileFields.h"

#include "contacts/ProfileLineItem.h"

#include <toolkit/ListControl.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <cstdlib>

void ReadProfileString(DataMapHandle userData, std::string& text, const char* key)
{
    char* value = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(userData, (std::string(kProfileSection) + "." + key).c_str(), &value, &length);
    if (value && length > 0)
        text.assign(value, static_cast<size_t>(length));
    QV_FreeNestedAttribute(&value);
}

void ReadProfileInt(DataMapHandle userData, int& value, const char* key)
{
    std::string text;
    ReadProfileString(userData, text, key);
    if (!text.empty())
        value = std::atoi(text.c_str());
}

std::unique_ptr<ListControl> ProfileLineList(HWND parent)
{
    auto list = std::make_unique<ListControl>(parent);
    SetWindowLongW(list->hwnd(), GWL_STYLE, GetWindowLongW(list->hwnd(), GWL_STYLE) | WS_BORDER);
    return list;
}

void AddProfileLine(ListControl& list, std::u16string text, bool deletable)
{
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<ProfileLineItem>(&list, std::move(text), deletable);
    list.GetRows().push_back(row);
}

void FillProfileLines(ListControl& list, const std::string& encoded, bool deletable)
{
    if (!encoded.empty()) {
        OwnedDataMap::FromBytes(encoded).ForEach([&](const char*, std::string_view value) {
            AddProfileLine(list, Utf8StringToWide(std::string(value)), deletable);
        });
    }
    list.Refresh();
}

std::u16string AddressText(const LocationData& location)
{
    std::string address(static_cast<size_t>(QV_ConstructFullAddressString(&location, nullptr)), '\0');
    QV_ConstructFullAddressString(&location, address.data());
    return Utf8StringToWide(address.c_str());
}
