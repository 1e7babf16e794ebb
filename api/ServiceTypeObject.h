#pragma once

#include <api/Services.h>

#include <string>

// One kind of bridged network: its code, description, avatar size and icons. It has no
// notifier: nobody watches a type change.
class ServiceTypeObject {
public:
    void Set(const ServiceTypeData& record);
    void Get(ServiceTypeData& record) const;
    const std::string& Code() const { return m_code; }

private:
    std::string m_code;
    std::string m_description;
    int32_t m_typeNumber { 0 };
    uint32_t m_capabilities { 0 };
    std::string m_avatarType;
    int32_t m_avatarWidth { 0 };
    int32_t m_avatarHeight { 0 };
    HMODULE m_firstIconModule { nullptr };
    int32_t m_firstIconResource { 0 };
    HMODULE m_secondIconModule { nullptr };
    int32_t m_secondIconResource { 0 };
};
