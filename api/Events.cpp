// Exports of events, variants and subscriptions.
#include <api/Events.h>

#include "ApiState.h"
#include "Subscription.h"

#include <cstring>

namespace {

void Unsubscribe(Subscription* subscription)
{
    delete subscription;
}

}

Subscription* QV_EventSubscribe(EventCallback callback, const char* name, void* context, int32_t priority)
{
    return ApiState::Get().FindOrAddEvent(name)->Subscribe(callback, context, priority != 0);
}

int32_t QV_EventRaise(const char* name, void* parameter)
{
    // Held for the call: a callback may clean the whole library up.
    std::shared_ptr<Observable> event = ApiState::Get().FindOrAddEvent(name);
    return event->Raise(parameter);
}

Subscription* QV_VariantSubscribe(EventCallback callback, const char* name, void* context)
{
    return ApiState::Get().FindOrAddVariant(name)->Notifier().Subscribe(callback, context, false);
}

int32_t QV_GetVariantLong(const char* name)
{
    return ApiState::Get().FindOrAddVariant(name)->GetInteger();
}

void* QV_GetVariantPtr(const char* name)
{
    return ApiState::Get().FindOrAddVariant(name)->GetPointer();
}

int32_t QV_GetVariantString(const char* name, char* buffer)
{
    std::shared_ptr<Variant> variant = ApiState::Get().FindOrAddVariant(name);
    const std::string& text = variant->Text();
    if (buffer)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
}

void QV_SetVariantLong(const char* name, int32_t value)
{
    std::shared_ptr<Variant> variant = ApiState::Get().FindOrAddVariant(name);
    variant->SetInteger(value);
}

void QV_SetVariantPtr(const char* name, const void* pointer)
{
    std::shared_ptr<Variant> variant = ApiState::Get().FindOrAddVariant(name);
    variant->SetPointer(pointer);
}

void QV_SetVariantString(const char* name, const char* text)
{
    std::shared_ptr<Variant> variant = ApiState::Get().FindOrAddVariant(name);
    variant->SetText(text ? text : "");
}

void QV_EventUnsubscribe(Subscription* subscription)
{
    Unsubscribe(subscription);
}

void QV_VariantUnsubscribe(Subscription* subscription)
{
    Unsubscribe(subscription);
}

void QV_ServiceUnsubscribe(Subscription* subscription)
{
    Unsubscribe(subscription);
}

void QV_ContactUnsubscribe(Subscription* subscription)
{
    Unsubscribe(subscription);
}

void QV_GroupUnsubscribe(Subscription* subscription)
{
    Unsubscribe(subscription);
}

void QV_MessageUnsubscribe(Subscription* subscription)
{
    Unsubscribe(subscription);
}
