// The settings window's "connection" tab: automatic update downloads, dialling, and the HTTPS
// proxy through which the connection reaches the server.
#pragma once

#include "SettingCheckBox.h"

#include <toolkit/EditControl.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/ScrollingLabel.h>

#include <memory>

class ConnectionPage : public ScrollPanelPage {
public:
    // The proxy's texts, each under its heading.
    enum Field : size_t { Host, Port, Username, Password, FieldCount };

    explicit ConnectionPage(TabbedForm* host);

    // Shows the proxy rows that the two proxy boxes ask for.
    void Show() override;
    void Fill() override;
    void Apply() override;
    // With the proxy on, its host and a port from 1 to 65535 must be given.
    bool CheckEntries() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "connection"; }

    SettingCheckBox& AutoDownloadUpdates() { return *m_autoDownload; }
    SettingCheckBox& PreventDialling() { return *m_noAutoDial; }
    CheckBox& UseProxy() { return *m_useProxy; }
    CheckBox& UseAuthentication() { return *m_useAuthentication; }
    HWND Edit(Field field) const { return m_edits[field]->hwnd(); }
    HWND Heading(Field field) const { return m_headings[field]->hwnd(); }

private:
    void ShowRow(Field field, bool shown);

    std::unique_ptr<SettingCheckBox> m_autoDownload;
    std::unique_ptr<SettingCheckBox> m_noAutoDial;
    std::unique_ptr<CheckBox> m_useProxy;
    std::unique_ptr<CheckBox> m_useAuthentication;
    std::unique_ptr<ScrollingLabel> m_headings[FieldCount];
    std::unique_ptr<EditControl> m_edits[FieldCount];
};
