// Shows, once, the change log that a freshly installed build leaves in the program folder: a
// read-only text filling the screen above one "ok" soft key.
#pragma once

#include <common/TextConversion.h>
#include <toolkit/Form.h>

class ChangelogDialog final : public Form {
public:
    // The open dialog, made and shown on first use.
    static ChangelogDialog& Instance();
    // The open dialog, or null.
    static ChangelogDialog* Existing();

    ~ChangelogDialog() override;

    void SetText(const WideString& text);
    HWND Edit() const { return m_edit; }

    void OnInit() override;

    // The menu bar resource and its one command.
    static constexpr UINT kMenuBarResource = 101;
    static constexpr WORD kCommandClose = 1;

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;

private:
    ChangelogDialog();

    HWND m_edit { nullptr };
};
