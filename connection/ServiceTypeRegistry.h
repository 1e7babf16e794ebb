// The other networks the server can bridge in this session, each a service type of the store
// with its registration functions. Filled when the profile announces them, emptied when the
// session ends. Owned by the plug-in from its start to its stop. UI thread only.
#pragma once

#include <api/Types.h>

#include <cstdint>
#include <map>
#include <memory>

class BridgeManager;
class BridgeServiceType;

class ServiceTypeRegistry {
public:
    ServiceTypeRegistry();
    ~ServiceTypeRegistry();
    ServiceTypeRegistry(const ServiceTypeRegistry&) = delete;
    ServiceTypeRegistry& operator=(const ServiceTypeRegistry&) = delete;

    // Stored under its handle; one held before for the same network goes.
    void Add(std::shared_ptr<BridgeServiceType> type);
    bool HasType(int64_t typeNumber) const;
    const BridgeServiceType* Find(ServiceTypeHandle handle) const;
    const BridgeServiceType* FindNumber(int64_t typeNumber) const;
    // Every type goes: its functions are unregistered and it leaves the store's list.
    void Clear();
    size_t Count() const { return m_types.size(); }

    // What the registration functions send through; null while there is no manager.
    BridgeManager* Manager() const { return m_manager; }
    void SetManager(BridgeManager* manager) { m_manager = manager; }

private:
    std::map<ServiceTypeHandle, std::shared_ptr<BridgeServiceType>> m_types;
    BridgeManager* m_manager { nullptr };
};
