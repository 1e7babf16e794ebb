// Where a contact row goes in the contact list view and in which order a section keeps its rows.
#pragma once

#include <api/Groups.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Closer than this (in miles) an online contact is listed as nearby.
inline constexpr float kNearbyMiles = 10.0f;

enum class ContactSection {
    Nearby,
    Online,
    Offline,
};

// Offline, unknown, banned, pending and blocked contacts are offline; others are nearby when
// `isNearby` says so (asked only for them), else online.
ContactSection SectionOfContact(int32_t presence, int32_t memberValue, uint32_t blocked,
                                const std::function<bool()>& isNearby);

// The name a row sorts by: the user's own name for the contact when set, else its nickname (UTF-8).
std::string_view SortName(const char* customNickname, const char* nickname);

// What ContactOrder compares of a row.
struct ContactSortKey {
    int32_t memberValue { 0 };
    std::string_view name;
};

// True when a sorts before b: administrators, then moderators, then by name without its leading
// digits and punctuation, letters compared without case; names with nothing left come last. Names
// alike once trimmed go by their whole names.
bool ContactOrder(const ContactSortKey& a, const ContactSortKey& b);

// The same order as bytes: CollationKey(a) < CollationKey(b) exactly when ContactOrder(a, b), so a
// row can work its key out once and a sort compares plain strings.
std::string CollationKey(const ContactSortKey& key);

// The automatic collapse of the OFFLINE section: once in a view's life, when the section first
// grows from under 100 rows to 100 or more. Such a collapse is never stored as the user's choice.
class OfflineAutoCollapse {
public:
    static constexpr int kRows = 100;

    // After each population with the section's row count: true when the section is to collapse now.
    bool AfterPopulate(int offlineRows);
    // The user opened or closed the section by hand: from now on its state is the user's.
    void UserToggled() { m_collapsedAutomatically = false; }
    // Whether the section's collapsed state may be written to its setting.
    bool MayStore(bool collapsed) const { return !(m_collapsedAutomatically && collapsed); }

private:
    bool m_done { false };
    bool m_collapsedAutomatically { false };
    int m_lastCount { 0 };
};
