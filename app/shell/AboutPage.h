// The about window's first tab: the product's name, web site, version and ownership, as a page
// in the theme's colours.
#pragma once

#include <toolkit/HtmlViewHost.h>
#include <toolkit/ScrollPanelPage.h>

#include <memory>
#include <string>

class AboutPage : public ScrollPanelPage {
public:
    explicit AboutPage(TabbedForm* host);
    ~AboutPage() override;

    const char* GetTitleKey() override { return "about"; }
    const char* GetHeadingKey() override { return "application overview"; }

    const std::string& Html() const { return m_html; }
    HWND View() const { return m_view->viewer(); }

    // The page's HTML in the given colours; every text but the version is written as numeric
    // character references, so any script shows whatever the page's code page.
    static std::string BuildHtml(COLORREF text, COLORREF background, const char* version);
    static std::string EscapeText(const char* utf8);

private:
    std::unique_ptr<HtmlViewHost> m_view;
    std::string m_html;
};
