#include "BridgeRegistrationRequests.h"

#include "BridgeManager.h"
#include "Session.h"

#include <api/Api.h>

HeldRegistration::HeldRegistration(const BridgeRegistrationRecord& record)
    : m_record(record)
{
    m_record.form = record.form ? QV_DuplicateDataMapHandle(record.form) : nullptr;
}

HeldRegistration::~HeldRegistration()
{
    if (m_record.form)
        QV_ReleaseDataMap(m_record.form);
}

void HeldRegistration::SetForm(DataMapHandle form)
{
    if (m_record.form)
        QV_ReleaseDataMap(m_record.form);
    m_record.form = form;
}

void HeldRegistration::Report(void* result)
{
    if (m_record.procedure)
        m_record.procedure(m_record.context, result);
}

BridgeRegisterRequest::BridgeRegisterRequest(const Packet& packet, Session& session,
                                             const BridgeRegistrationRecord& record)
    : Request(packet)
    , m_session(session)
    , m_held(record)
{
}

bool BridgeRegisterRequest::OnResult(int64_t code, const char*)
{
    if (code != 0)
        return false;
    BridgeManager* manager = BridgeManager::Of(m_session);
    if (m_held.Record().form && manager)
        manager->SendRegisterFields(m_held.Record());
    m_held.Report(&m_held.Record());
    return true;
}

BridgeRegisterStepRequest::BridgeRegisterStepRequest(const Packet& packet, const BridgeRegistrationRecord& record)
    : Request(packet)
    , m_held(record)
{
}

bool BridgeRegisterStepRequest::OnResult(int64_t code, const char*)
{
    if (code != 0)
        return false;
    m_held.Report(&m_held.Record());
    return true;
}
