#include "map/LocationDetailsForm.h"

#include <toolkit/DialogMenuBar.h>

#include <api/Api.h>
#include <common/PlatformFamily.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr DWORD kAddressStyle = ES_CENTER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN;
// Form rows the address takes under the map.
constexpr int32_t kAddressRows = 2;

}

LocationDetailsForm::LocationDetailsForm()
    : WizardForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().locationDetailsForm)
{
    const std::u16string title = Phrase("view map");
    SetWindowTextW(hwnd(), title.c_str());
    m_panel = std::make_unique<ScrollPanel>(hwnd(), nullptr);
    layout->Place(m_panel->hwnd(), contentSpec);
    layout->Layout(true);

    m_map = std::make_unique<MapView>(m_panel->hwnd(), false);
    m_addressText = std::make_unique<EditControl>(m_panel->hwnd(), kAddressStyle, nullptr, false);
    LayoutSpec mapSpec;
    mapSpec.bottom = -kAddressRows * rowHeight;
    m_panel->Layout().Place(m_map->hwnd(), mapSpec);
    LayoutSpec addressSpec;
    addressSpec.top = -kAddressRows * rowHeight;
    m_panel->Layout().Place(m_addressText->hwnd(), addressSpec);
    m_panel->Layout().Layout(true);
    m_panel->EnableSip();
    m_panel->Show();

    m_shownLocation.size = sizeof m_shownLocation;
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_map->hwnd()), 1);
    if (!IsPocketPC())
        m_map->SetCursorActive(true);
    SetHeading(title);
}

LocationDetailsForm::~LocationDetailsForm()
{
    m_map.reset();
    m_addressText.reset();
    m_panel.reset();
}

void LocationDetailsForm::OnInit()
{
    menuBar = InitModuleDialogMenuBar(hwnd(), GetModuleHandleW(nullptr), kOkMenuBarResource, true);
}

void LocationDetailsForm::SetLocation(const LocationData& location)
{
    m_shownLocation = location;
    const int32_t size = QV_ConstructFullAddressString(&m_shownLocation, nullptr);
    std::vector<char> address(static_cast<size_t>(std::max(size, 1)), '\0');
    if (size > 0)
        QV_ConstructFullAddressString(&m_shownLocation, address.data());
    SetWindowTextW(m_addressText->hwnd(), Utf8ToWide(address.data()).c_str());

    float latitude = 0;
    float longitude = 0;
    int32_t zoom = 1;
    const uint32_t both = kLocationMaskLatitude | kLocationMaskLongitude;
    if ((m_shownLocation.mask & both) == both) {
        m_map->SetMarker(nullptr, m_shownLocation.latitude, m_shownLocation.longitude, m_shownLocation.accuracy, "");
        m_map->SetMarkerSelected(nullptr, true);
        latitude = m_shownLocation.latitude;
        longitude = m_shownLocation.longitude;
        zoom = kLocationZoom;
    } else {
        // The marker of a location shown before would stand for this one.
        m_map->RemoveMarker(nullptr);
    }
    m_map->resetLatitude = latitude;
    m_map->resetLongitude = longitude;
    m_map->resetZoom = zoom;
    m_map->SetZoom(zoom);
    m_map->SetCentre(latitude, longitude);
    m_map->ConstrainView();
    m_map->Invalidate(false);
}

void LocationDetailsForm::Confirm()
{
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

LocationDetailsForm* ShowLocationDetails(const LocationData& location)
{
    LocationDetailsForm*& slot = Components().locationDetailsForm;
    if (!slot)
        slot = new (std::nothrow) LocationDetailsForm();
    if (!slot)
        return nullptr;
    slot->SetLocation(location);
    slot->Show();
    return slot;
}
