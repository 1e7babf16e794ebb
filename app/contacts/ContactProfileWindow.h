// Everything known of one contact in tabs: its names, account and privileges, its public profile
// and its location. It follows the contact, asks the server for its profile (and, for the user's
// own service, a newer avatar), and refreshes every minute so the local time and age stay
// current. One window per request; several may be open.
#pragma once

#include <toolkit/TabbedForm.h>

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

class ContactProfileWindow : public TabbedForm {
public:
    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT kRefreshInterval = 60000;

    explicit ContactProfileWindow(HWND owner);
    ~ContactProfileWindow() override;

    // A new window for the contact, shown; every call makes another. Null when none could be made.
    static ContactProfileWindow* Open(ContactHandle contact, HWND owner);

    void OnInit() override;
    // Shows the contact (a duplicate is kept), follows it and asks for its profile.
    void SetContact(ContactHandle contact);
    // Reads the contact again: the title is its name, and every page fills itself anew.
    void Refresh();
    ContactHandle Contact() const { return m_contact.Get(); }

protected:
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    void RequestAvatar();

    OwnedContact m_contact;
    OwnedSubscription m_subscription;
};
