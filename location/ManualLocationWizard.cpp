#include "ManualLocationWizard.h"

#include "LocationModule.h"
#include "LocationNames.h"
#include "LocationPlugin.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/DialogMenuBar.h>

namespace {

// "cancel" (string 599) sends 2, "ok" (string 598) sends 1.
constexpr UINT kMenuBarResource = 103;

LocationData OwnLocation()
{
    LocationData own {};
    own.size = sizeof own;
    if (!QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own)) {
        own = LocationData {};
        own.size = sizeof own;
    }
    return own;
}

}

ManualLocationWizard::ManualLocationWizard()
    : GeotagWizard(nullptr, nullptr, nullptr, nullptr, OwnLocation(), CountryItem::Name::Unclipped,
                   static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
{
    SetWindowTextW(hwnd(), Phrase("manual location").c_str());
    // The wizard was activated under the geotag title.
    ShowTitleOnNavigationBar();
    SetWindowTextW(nameControl().hwnd(), Phrase("use nearest").c_str());
    // The own country only chose the list's row: every field is set anew by the steps.
    workingRecord().mask = 0;
}

ManualLocationWizard::~ManualLocationWizard() = default;

void ManualLocationWizard::OnInit()
{
    menuBar = InitModuleDialogMenuBar(hwnd(), LocationModule(), kMenuBarResource, true);
    if (Step() == kCountryStep)
        countryList().EnsureVisible(countryList().Selection());
}

void ManualLocationWizard::Finish(const std::u16string& name)
{
    if (!name.empty())
        SetWorkingName(name);
    QV_SetManualLocationData(&workingRecord());
    LocationPlugin::Get().SetLocationMode(kLocationModeManual, true);
    SendMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void OpenManualLocationWizard()
{
    ManualLocationWizard::Get().Show();
}
