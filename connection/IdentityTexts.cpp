#include "IdentityTexts.h"

#include <api/Services.h>

namespace {

std::optional<std::string> Copied(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

const char* PointerTo(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

}

IdentityTexts::IdentityTexts(const IdentityRecord& record)
    : m_nickname(Copied(record.nickname))
    , m_statusMessage(Copied(record.statusMessage))
{
}

IdentityTexts IdentityTexts::OutlinesOf(ServiceHandle service)
{
    ExtendedServiceData outlines {};
    outlines.size = sizeof outlines;
    QV_GetExtendedServiceData(service, &outlines);
    IdentityTexts texts;
    if (outlines.mask & kExtendedMaskNicknameOutline)
        texts.m_nickname = Copied(outlines.nicknameOutline);
    if (outlines.mask & kExtendedMaskStatusOutline)
        texts.m_statusMessage = Copied(outlines.statusOutline);
    return texts;
}

void IdentityTexts::DefaultNickname(const char* text)
{
    if (!m_nickname)
        m_nickname = Copied(text);
}

void IdentityTexts::DefaultStatusMessage(const char* text)
{
    if (!m_statusMessage)
        m_statusMessage = Copied(text);
}

IdentityRecord IdentityTexts::Record() const
{
    return IdentityRecord { PointerTo(m_nickname), PointerTo(m_statusMessage) };
}
