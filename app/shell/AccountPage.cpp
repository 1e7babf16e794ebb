#include "AccountPage.h"

#include "MainWindow.h"
#include <language/Phrase.h>

#include "chat/RichText.h"

#include <api/Connection.h>
#include <api/Events.h>
#include <api/Library.h>
#include <api/Names.h>
#include <api/Settings.h>
#include <common/ScreenDC.h>
#include <toolkit/FontCache.h>
#include <toolkit/TabbedForm.h>
#include <toolkit/ThemeManager.h>

namespace {

constexpr const char16_t* kUpgradePage = u"/upgrade-account?platform=WinMobile";

constexpr SettingCheckBox::Spec kBoxes[AccountPage::BoxCount] = {
    { "save bridge messages", kSettingEnableBridgeHistory, 1 },
    { "show avatars", kSettingShowAvatars, 1 },
    { "enable glimmet plugin", kSettingGlimmet, 0 },
};

// The home-screen item needs a phone whose home screen still hosts such items.
bool HomeScreenItemsSupported()
{
    OSVERSIONINFOW version {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    return version.dwMajorVersion < 6
        && (version.dwMajorVersion != 5 || version.dwMinorVersion < 2 || version.dwBuildNumber < 21889);
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names)
{
    reinterpret_cast<std::set<WideString>*>(names)->insert(font->lfFaceName);
    return 1;
}

}

AccountPage::AccountPage(TabbedForm* host)
    : ScrollPanelPage(host)
    , m_glimmetRowShown(HomeScreenItemsSupported())
{
    HWND parent = panel->hwnd();
    m_premiumText = std::make_unique<EditControl>(parent, ES_CENTER | ES_MULTILINE | ES_READONLY, nullptr, false);
    m_upgradeButton = std::make_unique<PushButton>(parent, Phrase("upgrade account").c_str());
    m_advertsText = std::make_unique<StaticLabel>(parent, u"");
    for (size_t i = 0; i < BoxCount; ++i)
        m_boxes[i] = std::make_unique<SettingCheckBox>(parent, kBoxes[i]);
    m_themeList = std::make_unique<ComboBox>(parent);
    m_fontList = std::make_unique<ComboBox>(parent);
    if (!m_glimmetRowShown)
        ShowWindow(m_boxes[EnableGlimmet]->hwnd(), SW_HIDE);

    panel->AddRow(m_premiumText->hwnd(), 2);
    panel->AddGap();
    panel->AddRow(m_upgradeButton->hwnd());
    panel->AddGap(2);
    panel->AddHeading(Phrase("advertisement").c_str());
    panel->AddGap();
    panel->AddRow(m_advertsText->hwnd());
    panel->AddGap(2);
    panel->AddHeading(Phrase("options").c_str());
    panel->AddGap();
    panel->AddRow(m_boxes[SaveBridgeMessages]->hwnd());
    panel->AddGap();
    panel->AddRow(m_boxes[ShowAvatars]->hwnd());
    panel->AddGap();
    if (m_glimmetRowShown) {
        panel->AddRow(m_boxes[EnableGlimmet]->hwnd());
        panel->AddGap();
    }
    panel->AddGap(2);
    panel->AddHeading(Phrase("theme").c_str());
    panel->AddGap();
    panel->AddRow(m_themeList->hwnd());
    panel->AddGap(3);
    panel->AddHeading(Phrase("font").c_str());
    panel->AddGap();
    panel->AddRow(m_fontList->hwnd());
    panel->AddGap(3);
    FinishPanel();
    Fill();
    m_refreshSubscription.Reset(QV_EventSubscribe(&CallSubscriber<AccountPage, &AccountPage::FillThemes>,
                                                  kEventGuiRefresh, this, 0));
    m_stateSubscription.Reset(QV_VariantSubscribe(&AccountPage::OnConnectionState, kVariantConnectionState, this));
}

// The premium privilege arrives after sign-in: the page then opens or locks its choices. With
// the privilege unchanged it stays as it is, so what the user chose meanwhile is not undone.
intptr_t AccountPage::OnConnectionState(void* context, void*)
{
    auto* page = static_cast<AccountPage*>(context);
    const bool online = QV_GetVariantLong(kVariantConnectionState) == ConnectionState::Online;
    if (online && QV_GetPremiumState() != page->m_filledPremium)
        page->Fill();
    return 0;
}

void AccountPage::FillThemes()
{
    HWND list = m_themeList->hwnd();
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    ThemeManager* manager = GetThemeManager();
    if (!manager)
        return;
    for (uint32_t i = 0; i < manager->ThemeCount(); ++i) {
        char name[64] {};
        manager->GetThemeName(i, name, sizeof name);
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Phrase(name).c_str()));
    }
    SendMessageW(list, CB_SETCURSEL, manager->CurrentIndex(), 0);
    EnableWindow(list, QV_GetPremiumState() == kPremiumStateExtended);
}

void AccountPage::FillFonts()
{
    {
        ScreenDC screen;
        EnumFontFamiliesW(screen.Handle(), nullptr, &CollectFace, reinterpret_cast<LPARAM>(&m_fontNames));
    }
    HWND list = m_fontList->hwnd();
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    int current = 0;
    int index = 0;
    for (const WideString& name : m_fontNames) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (name == GetFontName())
            current = index;
        ++index;
    }
    SendMessageW(list, CB_SETCURSEL, current, 0);
    EnableWindow(list, QV_GetPremiumState() == kPremiumStateExtended);
}

void AccountPage::Fill()
{
    FillThemes();
    FillFonts();
    for (auto& box : m_boxes)
        box->Load();
    m_filledPremium = QV_GetPremiumState();
    bool premium = m_filledPremium == kPremiumStateExtended;
    for (auto& box : m_boxes) {
        box->SetEnabled(premium);
        if (!premium)
            box->SetChecked(false);
    }
    ShowWindow(m_upgradeButton->hwnd(), premium ? SW_HIDE : SW_SHOW);
    SetWindowTextW(m_premiumText->hwnd(),
                   Phrase(premium ? "thanks for buying a premium account" : "premium account features only").c_str());
    SetWindowTextW(m_advertsText->hwnd(), Phrase(premium ? "adverts disabled" : "adverts enabled").c_str());
    for (HWND shown : { m_boxes[0]->hwnd(), m_boxes[1]->hwnd(), m_boxes[2]->hwnd(), m_premiumText->hwnd(),
                        m_advertsText->hwnd() })
        InvalidateRect(shown, nullptr, TRUE);
}

int AccountPage::Validate()
{
    if (QV_GetPremiumState() != kPremiumStateExtended)
        return 1;
    return m_boxes[SaveBridgeMessages]->DiffersFromStored() ? 0 : 1;
}

void AccountPage::Apply()
{
    // A disabled box shows no choice of the user's: the stored value stays.
    for (Box box : { SaveBridgeMessages, ShowAvatars }) {
        if (m_boxes[box]->IsEnabled())
            m_boxes[box]->Store();
    }
    SettingCheckBox& glimmet = *m_boxes[EnableGlimmet];
    if (m_glimmetRowShown && glimmet.IsEnabled()) {
        bool changed = glimmet.DiffersFromStored();
        glimmet.Store();
        if (changed)
            QV_EventRaise(kEventGlimmetEnabled, nullptr);
    }
}

void AccountPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    if (!control)
        return;
    if (control == m_upgradeButton->hwnd() && code == BN_CLICKED) {
        OpenLink(WideString(MainWindow::kWebSite) + kUpgradePage);
    } else if (control == m_themeList->hwnd() && code == CBN_SELCHANGE) {
        if (!IsWindowEnabled(control))
            return;
        if (ThemeManager* manager = GetThemeManager())
            manager->SelectTheme(static_cast<uint32_t>(m_themeList->GetSelection()));
    } else if (control == m_fontList->hwnd() && code == CBN_SELCHANGE) {
        int selected = m_fontList->GetSelection();
        auto length = SendMessageW(control, CB_GETLBTEXTLEN, selected, 0);
        if (selected < 0 || length <= 0)
            return;
        WideString face(static_cast<size_t>(length) + 1, u'\0');
        SendMessageW(control, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(face.data()));
        face.resize(static_cast<size_t>(length));
        SetFontName(face);
    }
}
