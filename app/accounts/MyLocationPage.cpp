#include "accounts/MyLocationPage.h"

#include "accounts/ProfileVisibility.h"
#include "contacts/ProfileFields.h"
#include <language/Phrase.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <string>

namespace {

constexpr const char* kSection = "loc";

}

MyLocationPage::MyLocationPage(TabbedForm* host)
    : ScrollPanelPage(host)
    , m_ownContact(OwnPrimaryContact())
{
    HWND parent = panel->hwnd();
    m_map = std::make_unique<MapView>(parent, false);
    if (m_ownContact)
        m_map->ShowContact(m_ownContact.Get());
    m_addressField = std::make_unique<EditControl>(
        parent, ES_CENTER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN, nullptr, false);
    m_visibility = std::make_unique<VisibilityChooser>(parent, kSection);

    panel->AddRow(m_map->hwnd(), 12);
    panel->AddGap();
    panel->AddRow(m_addressField->hwnd(), 2);
    m_visibility->AddTo(*panel);
    FinishPanel();
    Fill();
}

void MyLocationPage::Fill()
{
    SetWindowTextW(m_addressField->hwnd(), u"");
    m_visibility->Load();
    if (!m_ownContact)
        return;
    ContactData data = ContactDataOf(m_ownContact.Get());
    LocationData location {};
    location.size = sizeof location;
    if (!data.userData || !QV_GetLocationData(data.userData, &location))
        return;
    const std::u16string text = AddressText(location);
    SetWindowTextW(m_addressField->hwnd(), text.empty() ? Phrase("unknown").c_str() : text.c_str());
}

void MyLocationPage::Apply()
{
    m_visibility->Store();
}
