// The about window's second tab: the program's file and every library in its folder, each with
// the time its header says it was linked.
#pragma once

#include <toolkit/ListControl.h>
#include <toolkit/SettingsPage.h>

#include <common/TextConversion.h>

#include <cstdint>
#include <memory>

class ModulesPage : public SettingsPage {
public:
    explicit ModulesPage(TabbedForm* host);
    ~ModulesPage() override;

    void Show() override;
    void Hide() override;
    const char* GetTitleKey() override { return "modules"; }
    const char* GetHeadingKey() override { return "plugins and versions"; }

    ListControl& List() { return *m_list; }

    // The link time stamp in a module file's image header (seconds since 1970, UTC); 0 when the
    // file cannot be read, carries no image header or was never stamped.
    static uint32_t LinkTimeStamp(const WideString& path);
    // "yyyy-mm-dd hh:mm:ss" in UTC, or the phrase "unknown" for 0.
    static WideString StampText(uint32_t stamp);

private:
    void AddRow(const WideString& folder, const WideString& name);

    std::unique_ptr<ListControl> m_list;
};
