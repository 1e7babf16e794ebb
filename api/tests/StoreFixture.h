#pragma once

#include "ApiFixture.h"

#include <map>
#include <string>
#include <utility>
#include <api/Names.h>
#include <api/Connection.h>
#include <vector>

using MapEntries = std::vector<std::pair<std::string, std::string>>;

// Decodes an encoded data map through the library itself.
inline MapEntries DecodeEntries(const std::string& encoded)
{
    MapEntries entries;
    DataMapHandle map = QV_CreateDataMap();
    QV_ParseDataMap(map, encoded.data(), static_cast<int32_t>(encoded.size()));
    const char* key = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    for (int32_t more = QV_EnumDataMapBegin(map, &key, &value, &length); more;
         more = QV_EnumDataMapNext(map, &key, &value, &length))
        entries.emplace_back(key, std::string(value, static_cast<size_t>(length)));
    QV_ReleaseDataMap(map);
    return entries;
}

// A packet the library handed to "Connection/SendPacket", split into its parts.
struct SentPacket {
    std::string command;
    std::map<std::string, std::string> headers;
    std::string body;
    MapEntries Entries() const { return DecodeEntries(body); }
};

// Counts the notifications of one subscription and keeps their parameters.
struct Notifications {
    std::vector<void*> parameters;
    static intptr_t Record(void* context, void* parameter)
    {
        static_cast<Notifications*>(context)->parameters.push_back(parameter);
        return 0;
    }
    size_t Count() const { return parameters.size(); }
};

// Counts the raises of an event.
struct EventCounter {
    int raised { 0 };
    static intptr_t Count(void* context, void*)
    {
        ++static_cast<EventCounter*>(context)->raised;
        return 0;
    }
};

// A library state with a stand-in messaging plug-in that takes every packet and answers the
// bridge ids it was told.
class StoreFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        QV_RegisterFunction(kFunctionSendPacket, &StoreFixture::Capture, this);
        QV_RegisterFunction(kFunctionServiceHandleToBridgeId, &StoreFixture::BridgeId, this);
    }

    std::vector<SentPacket> sent;
    std::map<ServiceHandle, int64_t> bridgeIds;

    static intptr_t Capture(void* context, void* parameter)
    {
        auto* self = static_cast<StoreFixture*>(context);
        auto* record = static_cast<PacketBytes*>(parameter);
        std::string text(static_cast<const char*>(record->bytes), record->length);
        SentPacket packet;
        size_t line = text.find('\n');
        packet.command = text.substr(0, line);
        size_t pos = line + 1;
        while (pos < text.size() && text[pos] != '\n') {
            size_t end = text.find('\n', pos);
            std::string header = text.substr(pos, end - pos);
            size_t colon = header.find(": ");
            packet.headers[header.substr(0, colon)] = header.substr(colon + 2);
            pos = end + 1;
        }
        packet.body = text.substr(pos + 1);
        self->sent.push_back(packet);
        return 1;
    }

    static intptr_t BridgeId(void* context, void* parameter)
    {
        auto* self = static_cast<StoreFixture*>(context);
        auto* record = static_cast<BridgeIdRecord*>(parameter);
        auto it = self->bridgeIds.find(record->service);
        if (it != self->bridgeIds.end())
            record->bridgeId = it->second;
        return 1;
    }

    static DataMapHandle UserData() { return static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)); }
    static DataMapHandle UserAcl() { return static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserAcl)); }

    // The text at a dotted path of the user's profile; "<absent>" when missing.
    static std::string ProfileAttribute(const char* path)
    {
        char* text = nullptr;
        int32_t length = 0;
        QV_GetNestedAttribute(UserData(), path, &text, &length);
        if (!text)
            return "<absent>";
        std::string value(text, static_cast<size_t>(length));
        QV_FreeNestedAttribute(&text);
        return value;
    }

    static ServiceTypeHandle MakeType(const char* code)
    {
        ServiceTypeData record {};
        record.size = sizeof record;
        record.mask = kServiceTypeMaskCode;
        record.code = code;
        return QV_CreateServiceType(&record);
    }

    static ServiceHandle MakeService(ServiceTypeHandle type, const char* userName)
    {
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskType | kServiceMaskUserName;
        record.type = type;
        record.userName = userName;
        return QV_CreateService(&record);
    }

    static ContactHandle MakeContact(ServiceHandle service, int64_t id, const char* userName = nullptr)
    {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskService | kContactMaskId | kContactMaskUserName;
        record.service = service;
        record.id = id;
        record.userName = userName;
        return QV_CreateContact(&record);
    }

    static std::string Md5Of(const std::string& bytes)
    {
        char digits[33] = {};
        QV_MD5_Formatted(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), digits);
        return digits;
    }
};
