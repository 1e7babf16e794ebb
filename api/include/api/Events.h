// Events, variants and subscriptions. An event is a name raised with one parameter: every
// subscriber runs at once, in the raising thread, first-called ones before the others. A variant
// is a named value kept as text; its subscribers hear parameter 0 whenever a set changes the text.
#pragma once

#include <api/Types.h>

// (callback, event name, context, priority flag) -> new subscription, null when out of memory;
// a non-zero flag puts it among the first-called subscribers.
QV_API Subscription* QV_EventSubscribe(EventCallback callback, const char* name, void* context, int32_t priority);
// (event name, parameter) -> number of ordinary subscribers; runs every subscriber before returning.
QV_API int32_t QV_EventRaise(const char* name, void* parameter);
// (callback, variant name, context) -> new subscription, called with parameter 0 on each change.
QV_API Subscription* QV_VariantSubscribe(EventCallback callback, const char* name, void* context);

// (variant name) -> the text read as a signed decimal the way atol reads it; 0 when not numeric.
QV_API int32_t QV_GetVariantLong(const char* name);
// (variant name) -> the pointer whose decimal value the text holds; null when empty.
QV_API void* QV_GetVariantPtr(const char* name);
// (variant name, buffer or null) -> text length in bytes; copies the text and a zero byte into a
// non-null buffer, which must hold length + 1 bytes (ask with a null buffer first).
QV_API int32_t QV_GetVariantString(const char* name, char* buffer);
// (variant name, value) -> nothing; stores the decimal text, notifying when the text changed.
QV_API void QV_SetVariantLong(const char* name, int32_t value);
// (variant name, pointer) -> nothing; stores the pointer's full value as decimal text.
QV_API void QV_SetVariantPtr(const char* name, const void* pointer);
// (variant name, text; null counts as empty) -> nothing; notifies when the text changed.
QV_API void QV_SetVariantString(const char* name, const char* text);

// (subscription or null) -> nothing; frees the subscription, detaching it when its event,
// variant or object still exists. One body serves every kind of subscription.
QV_API void QV_EventUnsubscribe(Subscription* subscription);
QV_API void QV_VariantUnsubscribe(Subscription* subscription);
QV_API void QV_ServiceUnsubscribe(Subscription* subscription);
QV_API void QV_ContactUnsubscribe(Subscription* subscription);
QV_API void QV_GroupUnsubscribe(Subscription* subscription);
QV_API void QV_MessageUnsubscribe(Subscription* subscription);
