// The about window: the product, its web site and version on one tab, and on the other the
// program's file and every library beside it with the time each was linked.
#pragma once

#include "ComponentTable.h"

#include <toolkit/TabbedForm.h>

class AboutWindow : public TabbedForm, public SingleInstance<AboutWindow> {
public:
    AboutWindow();

    void OnInit() override;
};

// The slot's about window, made on first call; null when it cannot be made.
AboutWindow* GetAboutWindow();
