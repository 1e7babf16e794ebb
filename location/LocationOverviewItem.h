// The "LOCATION" section of the home window: one row saying how the position is found and where
// the user was last placed, and how long ago. It is the user's switch for the location mode:
// Enter or a double tap turns automatic location on, its menu chooses a mode or places the
// position by hand. The row exists while signed in.
#pragma once

#include "OneInstance.h"

#include <api/HomeWindow.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <string>
#include <vector>

class LocationOverviewItem final : public OneInstance<LocationOverviewItem> {
public:
    ~LocationOverviewItem();
    LocationOverviewItem(const LocationOverviewItem&) = delete;
    LocationOverviewItem& operator=(const LocationOverviewItem&) = delete;

    // Makes the row's texts and adds or updates the row.
    void Refresh();
    // The row's handle, null while none is shown.
    void* Item() const { return m_item; }
    // The texts the row shows in the current mode.
    static std::string TitleText(int32_t mode);
    static std::string SubtitleText(int32_t mode);

    // The menu's commands.
    static constexpr UINT kCommandAutomatic = 1;
    static constexpr UINT kCommandManual = 2;
    static constexpr UINT kCommandOff = 3;
    static constexpr UINT kCommandGps = 5;

private:
    friend class OneInstance<LocationOverviewItem>;
    LocationOverviewItem();

    void ShowMenu(int x, int y);
    void Choose(UINT command);

    static intptr_t OnContextMenu(void* context, void* parameter);
    static intptr_t OnEnterKey(void* context, void* parameter);
    static intptr_t OnLButton(void* context, void* parameter);
    static intptr_t OnHide(void* context, void* parameter);
    static intptr_t OnChanged(void* context, void* parameter);

    void* m_item { nullptr };
    std::vector<OwnedSubscription> m_subscriptions;
};
