// The settings window's "premium" tab, there only for an account with the premium privilege: the
// account's premium state and the way to upgrade, the options reserved for premium accounts,
// and the theme and font, which take effect at once.
#pragma once

#include "SettingCheckBox.h"

#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/StaticLabel.h>

#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <common/TextConversion.h>

#include <memory>
#include <set>

class AccountPage : public ScrollPanelPage {
public:
    enum Box : size_t { SaveBridgeMessages, ShowAvatars, EnableGlimmet, BoxCount };

    explicit AccountPage(TabbedForm* host);

    void Fill() override;
    // 0 when the bridge history choice changed: the connection takes it at the next sign-in.
    int Validate() override;
    void Apply() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "premium"; }

    bool GlimmetRowShown() const { return m_glimmetRowShown; }
    SettingCheckBox& Check(Box box) { return *m_boxes[box]; }
    ComboBox& ThemeList() { return *m_themeList; }
    ComboBox& FontList() { return *m_fontList; }
    PushButton& UpgradeButton() { return *m_upgradeButton; }
    HWND PremiumText() const { return m_premiumText->hwnd(); }
    HWND AdvertsText() const { return m_advertsText->hwnd(); }

private:
    static intptr_t OnConnectionState(void* context, void* parameter);
    void FillThemes();
    void FillFonts();

    std::unique_ptr<EditControl> m_premiumText;
    std::unique_ptr<PushButton> m_upgradeButton;
    std::unique_ptr<StaticLabel> m_advertsText;
    std::unique_ptr<SettingCheckBox> m_boxes[BoxCount];
    std::unique_ptr<ComboBox> m_themeList;
    std::unique_ptr<ComboBox> m_fontList;
    std::set<WideString> m_fontNames;
    bool m_glimmetRowShown { false };
    int32_t m_filledPremium { -1 }; // the premium state the choices were last filled for
    OwnedSubscription m_refreshSubscription;
    OwnedSubscription m_stateSubscription;
};
