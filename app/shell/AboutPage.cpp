#include "AboutPage.h"

#include "HtmlText.h"
#include "MainWindow.h"

#include <api/Device.h>
#include <api/Phrases.h>
#include <common/TextConversion.h>
#include <toolkit/LayoutManager.h>
#include <toolkit/ThemeManager.h>

#include <htmlctrl.h>

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kProductName = "Yarvo";
constexpr const char* kOwnership = "\xC2\xA9 Yarvo Mobile Ltd.";
constexpr int32_t kVersionBytes = 64;

std::string HexColour(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

std::string EscapedPhrase(const char* key)
{
    return AboutPage::EscapeText(QV_GetPhrase(key));
}

}

AboutPage::AboutPage(TabbedForm* host)
    : ScrollPanelPage(host)
    , m_view(std::make_unique<HtmlViewHost>(panel->hwnd()))
{
    COLORREF text = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    if (ThemeManager* manager = GetThemeManager(); manager && manager->CurrentTheme()) {
        text = manager->CurrentTheme()->Text;
        background = manager->CurrentTheme()->WindowBackground;
    }
    std::vector<char> version;
    int32_t length = QV_GetVersionNumber(nullptr);
    if (length > 0 && length < kVersionBytes) {
        version.resize(static_cast<size_t>(length) + 1);
        QV_GetVersionNumber(version.data());
    }
    m_html = BuildHtml(text, background, version.empty() ? nullptr : version.data());

    HWND viewer = m_view->viewer();
    SendMessageW(viewer, DTM_CLEAR, 0, 0);
    SendMessageW(viewer, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(m_html.c_str()));
    SendMessageW(viewer, DTM_ENDOFSOURCE, 0, 0);
    panel->Layout().Place(m_view->hwnd(), LayoutSpec {});
    FinishPanel();
}

AboutPage::~AboutPage()
{
    panel->Layout().Remove(m_view->hwnd());
}

std::string AboutPage::EscapeText(const char* utf8)
{
    return WideToUtf8(EscapeHtml(Utf8ToWide(utf8), HtmlEscaping::kEveryCharacter));
}

std::string AboutPage::BuildHtml(COLORREF text, COLORREF background, const char* version)
{
    const std::string t = HexColour(text);
    const std::string b = HexColour(background);
    const std::string site = EscapeText(WideToUtf8(MainWindow::kWebSite).c_str());
    std::string html = "<html><body style=\"background-color:#" + b + "\">";
    html += "<table width=\"97%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
            "style=\"font-family:Arial,Helvetica,Verdana,Tahoma,sans-serif;color:#"
        + t + ";background-color:#" + b + ";margin-top:0.5em\">";
    html += "<tbody><tr valign=\"top\"><td align=\"center\">";
    html += "<p style=\"font-size:0.9em;margin-bottom:0.25em;font-weight:bold\">" + EscapeText(kProductName) + "</p>";
    html += "<p style=\"font-size:0.7em\"><a href=\"" + site + "\" target=\"_blank\">" + site + "</a>";
    if (version)
        html += "<br>" + EscapedPhrase("version") + " " + version;
    html += "<br>" + EscapeText(kOwnership) + "<br>" + EscapedPhrase("patents pending") + "</p>";
    html += "</td></tr></tbody></table></body></html>";
    return html;
}
