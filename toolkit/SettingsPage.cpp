#include "toolkit/SettingsPage.h"

#include "toolkit/TabbedForm.h"

#include <api/Phrases.h>

void SettingsPage::Show()
{
    WideString heading = Utf8ToWide(QV_GetPhrase(GetHeadingKey()));
    if (heading.empty())
        heading = Utf8ToWide(QV_GetPhrase(GetTitleKey()));
    if (host)
        host->SetHeading(heading);
}
