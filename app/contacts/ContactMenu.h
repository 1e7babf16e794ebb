// The popup menu of actions on one contact, wherever a contact is shown: open a chat, a group
// administrator's actions on a member, add to contacts, block or unblock, delete, properties (the
// user's own contact has only its properties). It
// reads the contact, its service and its place in the group once, when made; a caller makes one
// for one menu, builds, tracks and executes, and lets it go.
#pragma once

#include <api/Contacts.h>
#include <api/OwnedHandle.h>
#include <api/Services.h>
#include <api/Types.h>

#include <windows.h>

class ContactMenu {
public:
    // `group`: the group chat the contact is shown in as a member, or null.
    ContactMenu(ContactHandle contact, GroupHandle group);
    ContactMenu(const ContactMenu&) = delete;
    ContactMenu& operator=(const ContactMenu&) = delete;

    // Items the caller may leave out (a chat window's own contact needs no chat item).
    void SetShowChat(bool show) { m_showChat = show; }
    void SetShowDelete(bool show) { m_showDelete = show; }

    // A new popup menu the caller destroys. Holding Shift while it is built offers every
    // administrator action, allowed or not.
    HMENU Build();
    // Carries out a command of this menu; false when the command is not one of its own.
    bool Execute(UINT command);

private:
    // The user's own contact on the contact's service, or null.
    OwnedContact OwnContact() const;
    bool IsUser() const;
    int32_t OwnMemberValue() const;
    bool ServiceConnected() const { return m_serviceData.state != 0; }
    bool ServiceHas(const char* pattern) const;
    bool Blocked() const { return (m_contactData.blocked & 1) != 0; }
    void ConfirmDelete();
    void SetIgnore(bool remove);

    bool m_showChat { true };
    bool m_showDelete { true };
    OwnedGroup m_group;
    OwnedContact m_contact;
    ContactData m_contactData {};
    ServiceData m_serviceData {};
    int32_t m_memberValue { 0 };
};
