#include "FacebookRegisterRequest.h"

#include "ProxyTunnel.h"
#include "Session.h"

#include <api/Api.h>

namespace {

constexpr const char* kPendingKey = "extbridge.pending.f_req";

DataMapHandle UserData()
{
    return static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
}

std::string PendingKey()
{
    std::string key;
    if (DataMapHandle profile = UserData()) {
        char* text = nullptr;
        int32_t length = 0;
        QV_GetNestedAttribute(profile, kPendingKey, &text, &length);
        if (text)
            key.assign(text, size_t(length));
        QV_FreeNestedAttribute(&text);
    }
    return key;
}

std::string Url(const Session& session)
{
    // The key is the server's; encoded all the same, so that it stays one query value.
    return std::string(FacebookRegisterRequest::kUrl) + "?client_key=" + UrlEncodeString(PendingKey())
        + "&sub_id=" + std::to_string(static_cast<int32_t>(session.SubId()));
}

}

FacebookRegisterRequest::FacebookRegisterRequest(Session& session, const BridgeRegistrationRecord& record)
    : UrlRequest(Url(session))
    , m_held(record)
{
}

void FacebookRegisterRequest::OnResponse(const Packet& answer)
{
    intptr_t outcome = 0;
    Packet reply;
    if (answer.GetHeaderInt("code") == 200 && reply.Parse(answer.Body()) >= 0 && reply.GetHeaderInt("success") != 0) {
        OwnedDataMap form = OwnedDataMap::FromBytes(reply.Body());
        m_held.SetForm(form.Release());
        BridgeRegistrationRecord& record = m_held.Record();
        QV_CallFunction(ServiceFunctionName(kServiceTypeRegisterFields, record.type).c_str(), &record);
        outcome = 1;
    }
    Finish(outcome);
}

void FacebookRegisterRequest::OnFailed(int32_t)
{
    Finish(0);
}

void FacebookRegisterRequest::Finish(intptr_t outcome)
{
    m_held.Report(reinterpret_cast<void*>(outcome));
    if (DataMapHandle profile = UserData()) {
        const char* empty = "";
        QV_SetNestedAttribute(profile, kPendingKey, &empty, 0);
    }
    OwnedDataMap update = OwnedDataMap::New();
    QV_SetDataMapString(update.Get(), (std::string("userdata.") + kPendingKey).c_str(), "");
    QV_SetSubProfileSection(update.Get());
}
