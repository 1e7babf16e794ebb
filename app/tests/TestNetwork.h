// A network of another service type, and the user's account on it as a bridged service; both go
// with the object.
#pragma once

#include <api/Api.h>
#include <api/OwnedHandle.h>

class TestNetwork {
public:
    // `code` is the network's name as the server gives it; the description is the type's own text.
    TestNetwork(const char* code, const char* userName, const char* description = "Test network")
    {
        ServiceTypeData type {};
        type.size = sizeof type;
        type.mask = kServiceTypeMaskCode | kServiceTypeMaskDescription;
        type.code = code;
        type.description = description;
        m_type = QV_CreateServiceType(&type);
        ServiceData service {};
        service.size = sizeof service;
        service.mask = kServiceMaskType | kServiceMaskUserName;
        service.type = m_type;
        service.userName = userName;
        m_service.Reset(QV_CreateService(&service));
    }
    ~TestNetwork()
    {
        m_service.Reset();
        QV_DeleteServiceType(m_type);
    }
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    ServiceTypeHandle Type() const { return m_type; }
    ServiceHandle Service() const { return m_service.Get(); }

private:
    ServiceTypeHandle m_type { nullptr };
    OwnedService m_service;
};
