// One page of a tabbed form: a plain object that builds its controls on the form, is shown and
// hidden as its tab is selected, and validates and stores its values when the form is confirmed.
#pragma once

#include <common/SharedHandle.h>

#include <windows.h>

class TabbedForm;

class SettingsPage {
public:
    explicit SettingsPage(TabbedForm* host) : host(host) { }
    virtual ~SettingsPage() = default;
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    // A page shows its controls first, then runs this: the host's heading becomes the page's
    // heading phrase, or its tab title when it has none.
    virtual void Show();
    virtual void Hide() = 0;
    virtual void Apply() { }
    virtual void Fill() { }
    // After the host was resized.
    virtual void Layout() { }
    // Nonzero when the page's values are acceptable.
    virtual int Validate() { return 1; }
    // False when an entry cannot be stored as it stands: the page has shown itself and said why,
    // and the host applies nothing and stays open. Asked before Validate.
    virtual bool CheckEntries() { return true; }
    virtual const char* GetTitleKey() = 0;
    virtual const char* GetHeadingKey() { return ""; }
    // Every command the host receives; a page acts only on its own controls.
    virtual void OnCommand(HWND window, WORD id, HWND control, WORD code)
    {
        (void)window, (void)id, (void)control, (void)code;
    }

protected:
    // Brings the page's tab forward on its host.
    void ShowOnHost();

    TabbedForm* host { nullptr };
};

// A null page makes an empty handle.
template <>
struct SharedHandlePolicy<SettingsPage> {
    static constexpr bool kNullMakesEmpty = true;
    static void Destroy(SettingsPage* page) { delete page; }
};
