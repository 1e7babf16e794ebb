#include "toolkit/SettingsPage.h"

#include "toolkit/TabbedForm.h"

#include <api/Phrases.h>
#include <common/Phrase.h>

void SettingsPage::Show()
{
    WideString heading = Phrase(GetHeadingKey());
    if (heading.empty())
        heading = Phrase(GetTitleKey());
    if (host)
        host->SetHeading(heading);
}
