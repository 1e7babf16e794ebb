#include "BridgeManager.h"

#include "BridgeRegistrationRequests.h"
#include "FacebookRegisterRequest.h"
#include "Session.h"

#include <api/Api.h>

#include <memory>

BridgeManager::BridgeManager(Session& session)
    : m_session(session)
{
}

BridgeManager::~BridgeManager() = default;

void BridgeManager::SendRegister(const BridgeRegistrationRecord& record, int32_t typeNumber)
{
    Packet packet("BRIDGE REGISTER");
    packet.SetHeaderUInt64("Mesg-Id", record.registrationId);
    packet.SetHeaderInt("Bridge-Type", typeNumber);
    m_session.Requests().Send(std::make_shared<BridgeRegisterRequest>(packet, *this, record));
}

void BridgeManager::SendRegisterFields(const BridgeRegistrationRecord& record)
{
    Packet packet("BRIDGE REGISTER FIELDS");
    packet.SetHeaderUInt64("Mesg-Id", record.registrationId);
    std::string encoded;
    if (record.form) {
        encoded.resize(size_t(QV_EncodeDataMap(record.form, nullptr)));
        QV_EncodeDataMap(record.form, encoded.data());
    }
    packet.SetHeaderInt("IV", 8);
    packet.SetBody(m_session.Encipher(encoded));
    m_session.Requests().Send(std::make_shared<BridgeRegisterStepRequest>(packet, record));
}

void BridgeManager::SendRegisterCancel(const BridgeRegistrationRecord& record)
{
    m_session.Requests().Send(std::make_shared<BridgeRegisterStepRequest>(Packet("BRIDGE REGISTER CANCEL"), record));
}

void BridgeManager::QueueFacebookRegistration(const BridgeRegistrationRecord& record)
{
    m_session.UrlQueue().PushBack(std::make_shared<FacebookRegisterRequest>(m_session, record));
}
