// The user's block list on the messaging service, one row per blocked contact. Nothing waits for
// "ok": unblocking takes effect at once, and the list follows the server's changes.
#pragma once

#include <api/OwnedSubscription.h>

#include <toolkit/ListControl.h>
#include <toolkit/ScrollPanelPage.h>

#include <memory>

class BlockedContactsPage : public ScrollPanelPage {
public:
    explicit BlockedContactsPage(TabbedForm* host);
    ~BlockedContactsPage() override;

    void Fill() override;
    const char* GetTitleKey() override { return "blocked contacts"; }
    const char* GetHeadingKey() override { return "block list"; }

    ListControl& BlockedList() { return *m_blockedList; }

private:

    OwnedSubscription m_subscription;
    std::unique_ptr<ListControl> m_blockedList;
};
