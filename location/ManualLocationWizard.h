// The user's own position set by hand: the geotag wizard's three steps (country, marker, name),
// not modal, starting from the own location's country, and ending by publishing the position as
// the manual location and switching location to "by hand". At most one exists.
#pragma once

#include "OneInstance.h"

#include <map/GeotagWizard.h>

class ManualLocationWizard final : public GeotagWizard, public OneInstance<ManualLocationWizard> {
public:
    ~ManualLocationWizard() override;

    void OnInit() override;

protected:
    void Finish(const std::u16string& name) override;

private:
    friend class OneInstance<ManualLocationWizard>;
    ManualLocationWizard();
};

// Makes the wizard when needed and shows it.
void OpenManualLocationWizard();
