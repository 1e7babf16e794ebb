#include "contacts/ContactProfileWindow.h"

#include "contacts/ContactProfilePages.h"
#include <language/Phrase.h>

#include <toolkit/DialogMenuBar.h>
#include <toolkit/ImageControl.h>

#include <api/Api.h>
#include <api/Connection.h>
#include <api/HomeWindow.h>
#include <api/Names.h>
#include <api/OwnedHandle.h>
#include <common/Image.h>
#include <common/TextConversion.h>

#include <new>

ContactProfileWindow::ContactProfileWindow(HWND owner)
    : TabbedForm(Phrase("contact profile").c_str(), owner)
{
    AddPageOf<ContactGeneralPage>(*this);
    AddPageOf<ContactAboutPage>(*this);
    AddPageOf<ContactLocationPage>(*this);
    SetTimer(hwnd(), kRefreshTimer, kRefreshInterval, nullptr);
}

ContactProfileWindow* ContactProfileWindow::Open(ContactHandle contact, HWND owner)
{
    auto* window = new (std::nothrow) ContactProfileWindow(owner);
    if (!window)
        return nullptr;
    window->SetContact(contact);
    window->Show();
    return window;
}

ContactProfileWindow::~ContactProfileWindow()
{
    if (hwnd())
        KillTimer(hwnd(), kRefreshTimer);
}

void ContactProfileWindow::OnInit()
{
    menuBar = ::InitDialogMenuBar(hwnd(), kOkMenuBarResource);
}

void ContactProfileWindow::SetContact(ContactHandle contact)
{
    m_subscription.Reset();
    m_contact.ResetShared(contact);
    if (!m_contact)
        return;
    m_subscription.Reset(QV_ContactSubscribe(&CallSubscriber<ContactProfileWindow, &ContactProfileWindow::Refresh>,
                                             m_contact.Get(), this));
    Refresh();
    ContactData data = ContactDataOf(m_contact.Get());
    // A service that is not connected (or a bridge) has no such function: nothing is asked.
    int64_t id = data.id;
    QV_CallFunction(ServiceFunctionName(kServiceRequestProfile, data.service).c_str(), &id);
    RequestAvatar();
}

LRESULT ContactProfileWindow::OnTimer(HWND window, UINT_PTR id)
{
    if (id != kRefreshTimer)
        return TabbedForm::OnTimer(window, id);
    Refresh();
    return 0;
}

void ContactProfileWindow::Refresh()
{
    if (m_contact) {
        ContactData data = ContactDataOf(m_contact.Get());
        const char* name = data.customNickname && *data.customNickname ? data.customNickname : data.nickname;
        SetWindowTextW(hwnd(), Utf8ToWide(name ? name : "").c_str());
    }
    for (const SharedHandle<SettingsPage>& page : Pages())
        page->Fill();
}

// A newer avatar of a contact of the user's own service, when pictures are shown at all; the
// stored one's checksum lets the server answer only with a change.
void ContactProfileWindow::RequestAvatar()
{
    ContactData data = ContactDataOf(m_contact.Get());
    RequestNewerAvatar(data.service, data.avatarCached != 0, data.id, false);
}
