#include "toolkit/SettingsPage.h"

#include "toolkit/TabbedForm.h"

#include <api/Phrases.h>
#include <language/Phrase.h>

void SettingsPage::Show()
{
    WideString heading = Phrase(GetHeadingKey());
    if (heading.empty())
        heading = Phrase(GetTitleKey());
    if (host)
        host->SetHeading(heading);
}

void SettingsPage::ShowOnHost()
{
    if (!host)
        return;
    const auto& pages = host->Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].Get() == this)
            host->Strip().SelectTab(static_cast<int>(i));
}
