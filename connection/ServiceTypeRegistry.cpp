#include "ServiceTypeRegistry.h"

#include "BridgeServiceType.h"

ServiceTypeRegistry::ServiceTypeRegistry() = default;

ServiceTypeRegistry::~ServiceTypeRegistry()
{
    Clear();
}

void ServiceTypeRegistry::Add(std::shared_ptr<BridgeServiceType> type)
{
    // A later profile announcing the networks again replaces each one, so that no network is
    // listed twice.
    std::shared_ptr<BridgeServiceType> replaced;
    for (auto it = m_types.begin(); it != m_types.end(); ++it) {
        if (it->second->Number() == type->Number()) {
            replaced = std::move(it->second);
            m_types.erase(it);
            break;
        }
    }
    const ServiceTypeHandle handle = type->Handle();
    m_types[handle] = std::move(type);
}

bool ServiceTypeRegistry::HasType(int64_t typeNumber) const
{
    return FindNumber(typeNumber) != nullptr;
}

const BridgeServiceType* ServiceTypeRegistry::Find(ServiceTypeHandle handle) const
{
    auto it = m_types.find(handle);
    return it == m_types.end() ? nullptr : it->second.get();
}

const BridgeServiceType* ServiceTypeRegistry::FindNumber(int64_t typeNumber) const
{
    for (const auto& [handle, type] : m_types) {
        if (type->Number() == typeNumber)
            return type.get();
    }
    return nullptr;
}

void ServiceTypeRegistry::Clear()
{
    // Taken out first: a type's destructor calls into the store, which may raise events.
    std::map<ServiceTypeHandle, std::shared_ptr<BridgeServiceType>> types;
    types.swap(m_types);
}
