// Where the service believes the user is: a map centred on the user's own contact and the
// address of their last location, and who may see that location.
#pragma once

#include "accounts/ProfileVisibility.h"
#include "map/MapView.h"

#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/ScrollPanelPage.h>

#include <api/OwnedHandle.h>
#include <api/Types.h>

#include <memory>

class MyLocationPage : public ScrollPanelPage {
public:
    explicit MyLocationPage(TabbedForm* host);

    void Apply() override;
    void Fill() override;
    const char* GetTitleKey() override { return "my location"; }
    const char* GetHeadingKey() override { return "where am i"; }

    MapView& Map() { return *m_map; }
    EditControl& Address() { return *m_addressField; }
    ComboBox& Visibility() { return m_visibility->Chooser(); }

private:
    OwnedContact m_ownContact;
    std::unique_ptr<VisibilityChooser> m_visibility;
    std::unique_ptr<MapView> m_map;
    std::unique_ptr<EditControl> m_addressField;
};
