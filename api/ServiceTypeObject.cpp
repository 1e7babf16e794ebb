#include "ServiceTypeObject.h"

namespace {

// Type texts must not be null when set; a null one is taken as empty rather than trusted.
const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}

}

void ServiceTypeObject::Set(const ServiceTypeData& record)
{
    if (record.mask & kServiceTypeMaskDescription)
        m_description = TextOrEmpty(record.description);
    if (record.mask & kServiceTypeMaskCode)
        m_code = TextOrEmpty(record.code);
    if (record.mask & kServiceTypeMaskSecondIcon) {
        m_secondIconModule = record.secondIconModule;
        m_secondIconResource = record.secondIconResource;
    }
    if (record.mask & kServiceTypeMaskFirstIcon) {
        m_firstIconModule = record.firstIconModule;
        m_firstIconResource = record.firstIconResource;
    }
    if (record.mask & kServiceTypeMaskCapabilities)
        m_capabilities = record.capabilities;
    if (record.mask & kServiceTypeMaskAvatar) {
        m_avatarType = TextOrEmpty(record.avatarType);
        m_avatarWidth = record.avatarWidth;
        m_avatarHeight = record.avatarHeight;
    }
    m_typeNumber = record.typeNumber;
}

void ServiceTypeObject::Get(ServiceTypeData& record) const
{
    record.capabilities = m_capabilities;
    record.description = m_description.c_str();
    record.code = m_code.c_str();
    record.avatarType = m_avatarType.c_str();
    record.avatarWidth = m_avatarWidth;
    record.avatarHeight = m_avatarHeight;
    record.typeNumber = m_typeNumber;
    record.firstIconModule = m_firstIconModule;
    record.firstIconResource = m_firstIconResource;
    record.secondIconModule = m_secondIconModule;
    record.secondIconResource = m_secondIconResource;
}
