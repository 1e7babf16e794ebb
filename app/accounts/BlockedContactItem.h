// A row of the block list: the blocked contact by its name when the library knows it (following
// later changes of the name), else by its number. Its menu unblocks it or opens its profile.
#pragma once

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <toolkit/LabelItem.h>

#include <cstdint>

class BlockedContactItem : public LabelItem {
public:
    enum Command : UINT { Unblock = 1, Properties = 2 };

    BlockedContactItem(ListControl* list, uint64_t contactId);

    int Height() override;
    void ContextMenu(POINT screen) override;
    // What the menu does with a chosen command.
    void Execute(UINT command);

    uint64_t ContactId() const { return m_contactId; }
    ContactHandle Contact() const { return m_contact.Get(); }

private:
    static intptr_t OnContactChanged(void* context, void* parameter);
    void RefreshLabel();

    uint64_t m_contactId { 0 };
    OwnedContact m_contact;
    OwnedService m_service;
    OwnedSubscription m_subscription;
};
