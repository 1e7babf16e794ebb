// The form of every step-by-step dialog: a themed heading bar over the page, a confirm action that
// the wizard implements (next step, finish), and two overlays of the page area: a status text and
// a busy indicator for the time the wizard waits for the server.
#pragma once

#include "toolkit/BusyIndicator.h"
#include "toolkit/Form.h"
#include "toolkit/ScrollPanel.h"
#include "toolkit/StaticLabel.h"

#include <cstdint>
#include <memory>
#include <string>

class WizardForm : public Form {
public:
    WizardForm(LPCWSTR title, HWND owner);
    ~WizardForm() override;

    void SetHeading(const std::u16string& heading);
    // Null clears the heading.
    void SetHeadingText(const WCHAR* heading);
    // Shows the text over the page area; a call while one is shown (or with `show` clear) removes it.
    void ShowStatusText(const WCHAR* text, bool show);
    // Shows the busy indicator over the page area; a call while one is shown (or with `show` clear)
    // removes it.
    void ShowBusy(bool show, const WCHAR* text);

    const std::u16string& heading() const { return m_heading; }
    int32_t HeadingHeight() const { return m_headingHeight; }
    BusyIndicator* busyIndicator() const { return m_busyIndicator.get(); }
    StaticLabel* statusLabel() const { return m_statusLabel.get(); }

protected:
    // On IDOK (Enter, the "ok" soft key) or a command from the confirm control.
    virtual void Confirm() { }

    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnPaint(HWND window) override;

    // A page of rows in the page area: made by StartPage, filled by the wizard, shown by FinishPage
    // with the focus on `focus`. The wizard drops the page's controls before RemovePage.
    void StartPage();
    void FinishPage(HWND focus);
    void RemovePage();
    ScrollPanel* page() const { return m_page.get(); }
    // Gives the keys to a field whose text is to be replaced or put right (a proposal, or what a
    // failed check kept): its text is chosen whole, so typing replaces it and Back clears it.
    void FocusWithTextChosen(HWND field);

    // Made by a wizard that shows its own buttons; a command from either confirms or cancels.
    std::unique_ptr<Window> confirmControl;
    std::unique_ptr<Window> cancelControl;
    // The wizard's own step; the base never reads it.
    int32_t step { 0 };

private:
    int32_t m_headingHeight { 0 };
    std::u16string m_heading;
    std::unique_ptr<BusyIndicator> m_busyIndicator;
    std::unique_ptr<StaticLabel> m_statusLabel;
    std::unique_ptr<ScrollPanel> m_page;
};
