#include "BridgeServiceType.h"

#include "BridgeManager.h"
#include "ModuleInstance.h"
#include "ServiceTypeRegistry.h"

#include <api/Api.h>

uint32_t BridgeServiceType::CapabilitiesFromServer(uint32_t server)
{
    uint32_t capabilities = server & ~0x20u;
    if (!QV_GetSettingLong(kSettingEnableBridgeHistory, 0))
        capabilities &= ~0x4u;
    return capabilities;
}

std::pair<int32_t, int32_t> BridgeServiceType::Icons(int32_t typeNumber)
{
    static constexpr std::pair<int32_t, int32_t> kIcons[] = {
        { 123, 103 }, { 118, 107 }, { 119, 106 }, { 121, 104 }, { 122, 105 }, { 126, 108 }, { 131, 132 },
        { 120, 111 }, { 131, 132 }, { 131, 132 }, { 130, 129 }, { 131, 132 }, { 128, 127 }, { 134, 133 },
        { 134, 133 },
    };
    if (typeNumber >= 1 && typeNumber <= 15)
        return kIcons[typeNumber - 1];
    return { 131, 132 };
}

BridgeServiceType::BridgeServiceType(ServiceTypeRegistry& registry, const Description& description)
    : m_registry(registry)
    , m_number(description.number)
    , m_capabilities(description.capabilities)
{
    const auto [first, second] = Icons(m_number);
    ServiceTypeData record {};
    record.size = sizeof record;
    record.mask = kServiceTypeMaskDescription | kServiceTypeMaskCode | kServiceTypeMaskSecondIcon
        | kServiceTypeMaskCapabilities | kServiceTypeMaskFirstIcon | kServiceTypeMaskAvatar;
    record.capabilities = m_capabilities;
    record.description = description.description.c_str();
    record.code = description.code.c_str();
    record.avatarType = description.avatarType.c_str();
    record.avatarWidth = description.avatarWidth;
    record.avatarHeight = description.avatarHeight;
    record.typeNumber = m_number;
    record.firstIconModule = ConnectionModule();
    record.firstIconResource = first;
    record.secondIconModule = ConnectionModule();
    record.secondIconResource = second;
    m_handle = QV_CreateServiceType(&record);
    Add<&BridgeServiceType::RegisterFacebook>(kServiceTypeRegisterFacebook);
    Add<&BridgeServiceType::Register>(kServiceTypeRegister);
    Add<&BridgeServiceType::RegisterFields>(kServiceTypeRegisterFields);
    Add<&BridgeServiceType::RegisterCancel>(kServiceTypeRegisterCancel);
}

BridgeServiceType::~BridgeServiceType()
{
    for (const std::string& name : m_names)
        QV_UnregisterFunction(name.c_str());
    QV_DeleteServiceType(m_handle);
}

template <BridgeServiceType::Method method>
void BridgeServiceType::Add(const char* pattern)
{
    m_names.push_back(ServiceFunctionName(pattern, m_handle));
    QV_RegisterFunction(m_names.back().c_str(), &Call<method>, this);
}

intptr_t BridgeServiceType::RegisterFacebook(void* parameter)
{
    const auto* record = static_cast<const BridgeRegistrationRecord*>(parameter);
    BridgeManager* manager = m_registry.Manager();
    if (!record || !manager)
        return 0;
    manager->QueueFacebookRegistration(*record);
    return 1;
}

intptr_t BridgeServiceType::Register(void* parameter)
{
    auto* record = static_cast<BridgeRegistrationRecord*>(parameter);
    BridgeManager* manager = m_registry.Manager();
    if (!record || !manager)
        return 0;
    const BridgeServiceType* type = m_registry.Find(record->type);
    if (!type)
        return 0;
    const uint32_t id = static_cast<uint32_t>(QV_GetLUID());
    record->registrationId = id;
    manager->SendRegister(*record, type->Number());
    return static_cast<intptr_t>(id);
}

intptr_t BridgeServiceType::RegisterFields(void* parameter)
{
    const auto* record = static_cast<const BridgeRegistrationRecord*>(parameter);
    BridgeManager* manager = m_registry.Manager();
    if (!record || !manager)
        return 0;
    manager->SendRegisterFields(*record);
    return 1;
}

intptr_t BridgeServiceType::RegisterCancel(void* parameter)
{
    const auto* record = static_cast<const BridgeRegistrationRecord*>(parameter);
    BridgeManager* manager = m_registry.Manager();
    if (!record || !manager)
        return 0;
    manager->SendRegisterCancel(*record);
    return 1;
}
