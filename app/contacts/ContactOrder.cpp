#include "ContactOrder.h"

#include <api/Services.h>

#include <algorithm>

namespace {

// Control characters, space, digits and punctuation up to "@", and "[" to "`"; bytes of 123 and
// above (every byte of a multi-byte character among them) count as part of the name.
bool SkippedAtFront(unsigned char c)
{
    return (c >= 1 && c <= 64) || (c >= 91 && c <= 96);
}

std::string_view Trimmed(std::string_view name)
{
    size_t start = 0;
    while (start < name.size() && SkippedAtFront(static_cast<unsigned char>(name[start])))
        ++start;
    return name.substr(start);
}

unsigned char Folded(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

int CompareFolded(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Folded(a[i]), y = Folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Administrators first; among the others, moderators first.
int Rank(int32_t memberValue)
{
    if (memberValue & kMemberAdmin)
        return 0;
    return (memberValue & kMemberModerator) ? 1 : 2;
}

}

ContactSection SectionOfContact(int32_t presence, int32_t memberValue, uint32_t blocked,
                                const std::function<bool()>& isNearby)
{
    bool offline = presence == kPresenceOffline || presence == kPresenceUnknown || memberValue == kMemberBanned
        || memberValue == kMemberRequestPending || memberValue == kMemberRequestPendingOther || (blocked & 1);
    if (offline)
        return ContactSection::Offline;
    return isNearby && isNearby() ? ContactSection::Nearby : ContactSection::Online;
}

std::string_view SortName(const char* customNickname, const char* nickname)
{
    if (customNickname && *customNickname)
        return customNickname;
    return nickname ? std::string_view(nickname) : std::string_view();
}

bool ContactOrder(const ContactSortKey& a, const ContactSortKey& b)
{
    int rankA = Rank(a.memberValue), rankB = Rank(b.memberValue);
    if (rankA != rankB)
        return rankA < rankB;
    std::string_view nameA = Trimmed(a.name), nameB = Trimmed(b.name);
    if (nameA.empty() != nameB.empty())
        return !nameA.empty();
    // Names alike once trimmed ("42" and "!!!") go by their whole names, so the rows keep one
    // order whatever order they came in.
    const int trimmed = CompareFolded(nameA, nameB);
    return trimmed != 0 ? trimmed < 0 : CompareFolded(a.name, b.name) < 0;
}

std::string CollationKey(const ContactSortKey& key)
{
    // The rank, whether the trimmed name is empty, the trimmed name folded, then the whole name
    // folded after a zero byte, which sorts below every byte a name holds: a name that is the
    // start of another sorts first, as CompareFolded has it.
    const std::string_view trimmed = Trimmed(key.name);
    std::string collation(3 + trimmed.size() + key.name.size(), '\0');
    char* at = collation.data();
    *at++ = static_cast<char>(Rank(key.memberValue));
    *at++ = trimmed.empty() ? '\1' : '\0';
    at = std::transform(trimmed.begin(), trimmed.end(), at, [](char c) { return static_cast<char>(Folded(c)); });
    *at++ = '\0';
    std::transform(key.name.begin(), key.name.end(), at, [](char c) { return static_cast<char>(Folded(c)); });
    return collation;
}

bool OfflineAutoCollapse::AfterPopulate(int offlineRows)
{
    bool collapse = !m_done && m_lastCount < kRows && offlineRows >= kRows;
    if (collapse) {
        m_done = true;
        m_collapsedAutomatically = true;
    }
    m_lastCount = offlineRows;
    return collapse;
}
