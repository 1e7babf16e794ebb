// A form that shows one of several pages behind a scrolling tab strip at its top, one tab per
// page. Confirming asks every page and applies them all only when every page agrees.
#pragma once

#include "toolkit/Form.h"
#include "toolkit/ScrollingTabStrip.h"
#include "toolkit/SettingsPage.h"

#include <common/TextConversion.h>

#include <memory>
#include <utility>
#include <vector>

class TabbedForm : public Form {
public:
    TabbedForm(LPCWSTR title, HWND owner);
    ~TabbedForm() override;

    // Adds a tab labelled with the page's translated title and shows the selected page.
    void AddPage(const SharedHandle<SettingsPage>& page);
    // Releases every page and removes every tab.
    void RemovePages();
    // Validates every page; when all agree, applies every page and closes the form.
    virtual void Confirm();
    // Whether every page can store its entries as they stand; stops at the first that cannot.
    bool CheckEntries();

    ScrollingTabStrip& Strip() { return *m_tabStrip; }
    const std::vector<SharedHandle<SettingsPage>>& Pages() const { return m_pages; }
    // What pages place their controls with: the form's layout and the area under the strip.
    LayoutManager& PageLayout() { return *layout; }
    const LayoutSpec& PageArea() const { return contentSpec; }
    // The selected page's heading; changing it queues a redraw.
    void SetHeading(const WideString& heading);
    const WideString& Heading() const { return m_heading; }

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnNotify(HWND window, int controlId, NMHDR* header) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

    // Controls a subclass adds to confirm and to cancel the form.
    std::unique_ptr<Window> confirmControl;
    std::unique_ptr<Window> cancelControl;

private:
    void ShowSelectedPage();

    std::vector<SharedHandle<SettingsPage>> m_pages;
    std::unique_ptr<ScrollingTabStrip> m_tabStrip;
    WideString m_heading;
};

// Makes a page of type `Page` for the form, passing the form and the arguments to its constructor,
// and adds it.
template <class Page, class Host, class... Arguments>
void AddPageOf(Host& form, Arguments&&... arguments)
{
    SharedHandle<SettingsPage> page;
    SharedHandle<SettingsPage>::Create(page, new Page(&form, std::forward<Arguments>(arguments)...));
    form.AddPage(page);
}
