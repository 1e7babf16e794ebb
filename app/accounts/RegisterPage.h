// The service settings' "register" tab beside signing in: "ok" while it is shown hands over to
// the sign-up wizard at its create-account page; only the tab the user looks at takes effect.
#pragma once

#include <toolkit/ScrollPanelPage.h>
#include <toolkit/StaticLabel.h>

#include <memory>

class RegisterPage : public ScrollPanelPage {
public:
    explicit RegisterPage(TabbedForm* host);

    void Apply() override;
    const char* GetTitleKey() override { return "register"; }
    const char* GetHeadingKey() override { return "create account"; }

private:
    std::unique_ptr<StaticLabel> m_promptLabel;
};
