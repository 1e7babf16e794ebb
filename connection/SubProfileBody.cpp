#include "SubProfileBody.h"

std::optional<SubProfileParts> SubProfileBody::Split(std::string_view body, int32_t ivCount, int32_t resumeKeyCount)
{
    if (ivCount == 0)
        return SubProfileParts { {}, body, {} };
    if (ivCount < kIvBytes || resumeKeyCount < 0)
        return std::nullopt;
    const uint64_t outside = uint64_t(ivCount) + uint64_t(resumeKeyCount);
    if (outside > body.size())
        return std::nullopt;
    SubProfileParts parts;
    parts.iv = body.substr(0, size_t(ivCount));
    parts.map = body.substr(size_t(ivCount), body.size() - size_t(outside));
    parts.resumeKey = body.substr(body.size() - size_t(resumeKeyCount));
    return parts;
}
