// A nickname and status text owned by the caller, copied out of whatever the texts were given in.
// The identity function stores the texts it is given as the service's outlines, and storing them
// frees the texts the store handed out before: a record that points into the store is copied
// here before anything is stored.
#pragma once

#include <api/Connection.h>
#include <api/Services.h>
#include <api/Types.h>

#include <optional>
#include <string>

class IdentityTexts {
public:
    IdentityTexts() = default;
    // A text left out of the record (null) stays left out.
    explicit IdentityTexts(const IdentityRecord& record);
    // The service's outlines, the texts as the user typed them; those it has none of are left out.
    static IdentityTexts OutlinesOf(ServiceHandle service);

    bool Empty() const { return !m_nickname && !m_statusMessage; }
    const std::optional<std::string>& Nickname() const { return m_nickname; }
    const std::optional<std::string>& StatusMessage() const { return m_statusMessage; }
    // Fills in a text left out with the one given (null keeps it out).
    void DefaultNickname(const char* text);
    void DefaultStatusMessage(const char* text);
    // A record pointing into this object, valid while it lives unchanged.
    IdentityRecord Record() const;

private:
    std::optional<std::string> m_nickname;
    std::optional<std::string> m_statusMessage;
};

namespace identity_texts {

inline std::optional<std::string> Copied(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

inline const char* PointerTo(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

}

inline IdentityTexts::IdentityTexts(const IdentityRecord& record)
    : m_nickname(identity_texts::Copied(record.nickname))
    , m_statusMessage(identity_texts::Copied(record.statusMessage))
{
}

inline IdentityTexts IdentityTexts::OutlinesOf(ServiceHandle service)
{
    ExtendedServiceData outlines {};
    outlines.size = sizeof outlines;
    QV_GetExtendedServiceData(service, &outlines);
    IdentityTexts texts;
    if (outlines.mask & kExtendedMaskNicknameOutline)
        texts.m_nickname = identity_texts::Copied(outlines.nicknameOutline);
    if (outlines.mask & kExtendedMaskStatusOutline)
        texts.m_statusMessage = identity_texts::Copied(outlines.statusOutline);
    return texts;
}

inline void IdentityTexts::DefaultNickname(const char* text)
{
    if (!m_nickname)
        m_nickname = identity_texts::Copied(text);
}

inline void IdentityTexts::DefaultStatusMessage(const char* text)
{
    if (!m_statusMessage)
        m_statusMessage = identity_texts::Copied(text);
}

inline IdentityRecord IdentityTexts::Record() const
{
    return IdentityRecord { identity_texts::PointerTo(m_nickname), identity_texts::PointerTo(m_statusMessage) };
}
