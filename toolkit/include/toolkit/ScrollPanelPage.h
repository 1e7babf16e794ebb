// A page whose controls are the rows of one scroll panel in the form's page area: the panel is
// the page's visible surface, shown and hidden with its tab.
#pragma once

#include "toolkit/ScrollPanel.h"
#include "toolkit/SettingsPage.h"

#include <memory>

class ScrollPanelPage : public SettingsPage {
public:
    // Makes the panel on the host and places it; the subclass adds its rows, then calls
    // FinishPanel and its own Fill.
    explicit ScrollPanelPage(TabbedForm* host);
    ~ScrollPanelPage() override;

    void Show() override;
    void Hide() override;

    ScrollPanel& Panel() { return *panel; }
    // Whether the page's tab is the one in front: some pages take effect only then.
    bool Shown() const { return shown; }

protected:
    // The rows are in: the input panel follows the focused field, and the page starts hidden.
    void FinishPanel();

    std::unique_ptr<ScrollPanel> panel;

private:
    bool shown { false };
};
