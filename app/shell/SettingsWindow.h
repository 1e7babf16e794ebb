// The program's own settings in one tabbed window: general, display, alerts, the premium
// account's page, regional and connection. It exists once, made by the main menu's "settings".
#pragma once

#include "ComponentTable.h"

#include <toolkit/TabbedForm.h>

class SettingsWindow : public TabbedForm, public SingleInstance<SettingsWindow> {
public:
    SettingsWindow();

    void OnInit() override;
    // Unlike other tabbed forms, a page that refuses only holds a change that waits for a
    // restart: the user is told so once, and every page is stored all the same.
    void Confirm() override;
};

// The slot's settings window, made on first call; null when it cannot be made.
SettingsWindow* GetSettingsWindow();
