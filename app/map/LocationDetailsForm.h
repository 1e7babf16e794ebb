// "View map": one location on a map with its marker, and its full address under it. The contact
// profile opens it for a contact's home town; a second request while it is open shows the new
// location in the same form.
#pragma once

#include "map/MapView.h"
#include "shell/ComponentTable.h"

#include <toolkit/EditControl.h>
#include <toolkit/ScrollPanel.h>
#include <toolkit/WizardForm.h>

#include <api/Location.h>

#include <memory>

class LocationDetailsForm : public WizardForm, public SingleInstance<LocationDetailsForm> {
public:
    static constexpr int32_t kLocationZoom = 12;

    LocationDetailsForm();
    ~LocationDetailsForm() override;

    void OnInit() override;
    // Shows the record's address and, when it has coordinates, its marker.
    void SetLocation(const LocationData& location);

    MapView& map() const { return *m_map; }
    HWND addressText() const { return m_addressText->hwnd(); }
    const LocationData& shownLocation() const { return m_shownLocation; }

protected:
    void Confirm() override;

private:
    std::unique_ptr<ScrollPanel> m_panel;
    std::unique_ptr<EditControl> m_addressText;
    std::unique_ptr<MapView> m_map;
    LocationData m_shownLocation {};
};

// The open form, or a new one, showing the location; null when no form could be made.
LocationDetailsForm* ShowLocationDetails(const LocationData& location);
