// The service settings' "register" tab beside signing in: "ok" while it is shown hands over to
// the sign-up wizard at its create-account page.
#pragma once

#include <toolkit/ScrollPanelPage.h>
#include <toolkit/StaticLabel.h>

#include <memory>

class RegisterPage : public ScrollPanelPage {
public:
    explicit RegisterPage(TabbedForm* host);
    ~RegisterPage() override;

    void Show() override;
    void Hide() override;
    void Apply() override;
    const char* GetTitleKey() override { return "register"; }
    const char* GetHeadingKey() override { return "create account"; }

    bool Shown() const { return m_shown; }

private:
    // Only the tab the user looks at takes effect.
    bool m_shown { false };
    std::unique_ptr<StaticLabel> m_promptLabel;
};
