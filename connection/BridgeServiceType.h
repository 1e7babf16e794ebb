// One network the server can bridge: a service type in the store, with the network's code,
// description, avatar format, capabilities and two icons of this plug-in, and the four named
// functions through which the user interface signs up an account on it.
#pragma once

#include <api/Connection.h>
#include <api/Types.h>

#include <cstdint>
#include <string>
#include <vector>

class ServiceTypeRegistry;

class BridgeServiceType {
public:
    struct Description {
        int32_t number { 0 };
        std::string code;
        std::string description;
        uint32_t capabilities { 0 };
        std::string avatarType;
        int32_t avatarWidth { 0 };
        int32_t avatarHeight { 0 };
    };

    // Bits of the server's capability value a type never takes: 0x20 always, 0x4 (history)
    // unless the user turned bridged history on.
    static uint32_t CapabilitiesFromServer(uint32_t server);
    // The icon resources of a type number: the type's own, and the one its bridges and their
    // contacts show.
    static std::pair<int32_t, int32_t> Icons(int32_t typeNumber);

    BridgeServiceType(ServiceTypeRegistry& registry, const Description& description);
    ~BridgeServiceType();
    BridgeServiceType(const BridgeServiceType&) = delete;
    BridgeServiceType& operator=(const BridgeServiceType&) = delete;

    ServiceTypeHandle Handle() const { return m_handle; }
    int32_t Number() const { return m_number; }
    uint32_t Capabilities() const { return m_capabilities; }

private:
    using Method = intptr_t (BridgeServiceType::*)(void* parameter);
    template <Method method>
    static intptr_t Call(void* context, void* parameter)
    {
        return (static_cast<BridgeServiceType*>(context)->*method)(parameter);
    }
    template <Method method>
    void Add(const char* pattern);

    intptr_t RegisterFacebook(void* parameter);
    intptr_t Register(void* parameter);
    intptr_t RegisterFields(void* parameter);
    intptr_t RegisterCancel(void* parameter);

    ServiceTypeRegistry& m_registry;
    ServiceTypeHandle m_handle { nullptr };
    int32_t m_number { 0 };
    uint32_t m_capabilities { 0 };
    std::vector<std::string> m_names;
};
