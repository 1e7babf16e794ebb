// "Edit geotag": sets a location by hand in three steps (a country from a list with flags, the
// marker moved on the map, the place's name) and writes the caller's record only on finish.
// It runs modally: RunGeotagWizard returns once the wizard has closed, whichever way.
#pragma once

#include "map/CountryItem.h"
#include "map/MapView.h"

#include <toolkit/EditControl.h>
#include <toolkit/ListControl.h>
#include <toolkit/WizardForm.h>

#include <api/Location.h>
#include <common/GdiObject.h>

#include <memory>

class GeotagWizard : public WizardForm {
public:
    enum Step : int32_t { kCountryStep = 0, kMarkerStep = 1, kNameStep = 2 };
    // Characters the name edit takes.
    static constexpr int kNameLimit = 80;

    // The owner takes no input while the wizard lives; `finished` is set on finish and `closed`
    // when the wizard goes (both stay the caller's).
    GeotagWizard(HWND owner, LocationData* target, HANDLE finished, HANDLE closed);
    ~GeotagWizard() override;

    void OnInit() override;

    int32_t Step() const { return step; }
    ListControl& countryList() const { return *m_countryList; }
    MapView& map() const { return *m_map; }
    HWND nameEdit() const { return m_nameEdit->hwnd(); }
    const LocationData& working() const { return m_working; }

protected:
    // The same steps starting from `start`, for a wizard that writes its result elsewhere: a null
    // target always starts the marker at the country's centre, and the name step ends in Finish.
    // `names`: how the country rows draw their names. `screenOwner` owns the wizard's window: a
    // wizard that disables no caller belongs to the screen it opens over.
    GeotagWizard(HWND owner, LocationData* target, HANDLE finished, HANDLE closed, const LocationData& start,
                 CountryItem::Name names = CountryItem::Name::Clipped, HWND screenOwner = nullptr);

    void Confirm() override;
    // The name step's end: the name as typed goes into the working record, which the target takes.
    virtual void Finish(const std::u16string& name);
    LocationData& workingRecord() { return m_working; }
    // The name, cut to the record's field between characters.
    void SetWorkingName(const std::u16string& name);
    EditControl& nameControl() const { return *m_nameEdit; }

private:
    // A page is one control: taken out of the layout and hidden, or filling the page area (true).
    void HidePage(HWND page);
    bool FillPage(HWND page, bool show);
    void ShowCountryPage(bool show);
    void ShowMarkerPage(bool show);
    void ShowNamePage(bool show);

    GdiObject m_flagStrip;
    std::unique_ptr<ListControl> m_countryList;
    std::unique_ptr<EditControl> m_nameEdit;
    std::unique_ptr<MapView> m_map;
    HWND m_owner { nullptr };
    HANDLE m_finished { nullptr };
    HANDLE m_closed { nullptr };
    LocationData* m_target { nullptr };
    LocationData m_working {};
};

// Runs the wizard over the owner and returns when it has closed; on finish the record holds the
// new location, else it is unchanged.
void RunGeotagWizard(HWND owner, LocationData* record);
