#include "AutotextItem.h"

#include <api/Api.h>
#include <api/IdentityTexts.h>

#include <cstring>
#include <vector>

namespace {

// `text` cut to at most `limit` bytes without splitting a UTF-8 character.
size_t CutPoint(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

bool Contains(const char* text, const std::string& key)
{
    return text && std::strstr(text, key.c_str());
}

}

AutotextItem::AutotextItem(std::string description, std::string key, std::string defaultValue)
    : newValue(defaultValue)
    , m_description(std::move(description))
    , m_key(std::move(key))
    , m_value(defaultValue)
    , m_defaultValue(std::move(defaultValue))
{
    m_parseSubscription.Reset(QV_EventSubscribe(&AutotextItem::OnParse, kEventAutoTextParse, this, 0));
    m_fieldsSubscription.Reset(QV_EventSubscribe(&AutotextItem::OnFields, kEventAutoTextFields, this, 0));
}

void AutotextItem::Update()
{
    newValue = m_defaultValue;
    Publish();
}

intptr_t AutotextItem::OnFields(void* context, void* parameter)
{
    auto* self = static_cast<AutotextItem*>(context);
    auto* fields = static_cast<AutotextFields*>(parameter);
    if (!fields || fields->count < 0 || fields->count >= kAutotextMostFields)
        return 0;
    fields->description[fields->count] = self->m_description.c_str();
    fields->key[fields->count] = self->m_key.c_str();
    ++fields->count;
    return 0;
}

intptr_t AutotextItem::OnParse(void* context, void* parameter)
{
    auto* self = static_cast<AutotextItem*>(context);
    auto* parse = static_cast<AutoTextParse*>(parameter);
    if (!parse)
        return 0;
    // Each subscriber expands what the ones before it made.
    std::string text = parse->result[0] ? std::string(parse->result, strnlen(parse->result, sizeof parse->result))
                                        : std::string(parse->text ? parse->text : "");
    const size_t at = text.find(self->m_key);
    if (at == std::string::npos)
        return 0;
    text.replace(at, self->m_key.size(), self->m_value);
    const size_t length = CutPoint(text, kLongestResult);
    std::memcpy(parse->result, text.data(), length);
    parse->result[length] = '\0';
    return 0;
}

void AutotextItem::Publish()
{
    if (newValue == m_value && !m_neverPublished)
        return;
    m_neverPublished = false;
    m_value = newValue;
    ResendIdentities();
}

void AutotextItem::ResendIdentities() const
{
    for (const OwnedService& held : OwnedServices()) {
        ServiceHandle service = held.Get();
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskType | kServiceMaskNickname | kServiceMaskStatusMessage;
        QV_GetServiceData(service, &record);
        if (record.type) {
            ServiceTypeData type {};
            type.size = sizeof type;
            type.mask = kServiceTypeMaskCapabilities;
            QV_GetServiceTypeData(record.type, &type);
            if (!(type.capabilities & kCapabilityIdentity))
                continue;
        }
        IdentityTexts texts = IdentityTexts::OutlinesOf(service);
        if (texts.Empty())
            continue;
        texts.DefaultNickname(record.nickname);
        texts.DefaultStatusMessage(record.statusMessage);
        IdentityRecord identity = texts.Record();
        if (!Contains(identity.statusMessage, m_key) && !Contains(identity.nickname, m_key))
            continue;
        QV_CallFunction(ServiceFunctionName(kServiceSetIdentity, service).c_str(), &identity);
    }
}
