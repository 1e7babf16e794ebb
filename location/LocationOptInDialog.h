// The disclaimer the user agrees to, once per account, before the phone's position is used:
// full screen with "no" and "i agree". Agreeing records the opt-in and carries out what was asked,
// a mode switch or the manual-location wizard. At most one exists.
#pragma once

#include "OneInstance.h"

#include <toolkit/EditControl.h>
#include <toolkit/Form.h>

#include <cstdint>
#include <memory>

class LocationOptInDialog final : public Form, public OneInstance<LocationOptInDialog> {
public:
    ~LocationOptInDialog() override;

    void OnInit() override;

    // The mode switch carried out on agreement, written by whoever shows the dialog.
    int32_t pendingMode { 0 };
    bool pendingStore { true };
    // Set by the "manual location" entry: agreement opens the wizard instead.
    bool openWizard { false };

    // The commands of the soft keys.
    static constexpr WORD kAgree = 1;
    static constexpr WORD kDecline = 2;

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    // The theme's background around the disclaimer: the plain form paints nothing there.
    LRESULT OnPaint(HWND window) override;

private:
    friend class OneInstance<LocationOptInDialog>;
    LocationOptInDialog();

    std::unique_ptr<EditControl> m_disclaimer;
};
