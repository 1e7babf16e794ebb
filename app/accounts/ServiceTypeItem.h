// The row of one bridgeable network in the add-service wizard: its name over its description,
// beside its icon. Choosing the row confirms the wizard, so that choosing moves on.
#pragma once

#include <api/Types.h>
#include <toolkit/IconHandle.h>
#include <toolkit/ListItem.h>

#include <string>

class ServiceTypeItem : public ListItem {
public:
    ServiceTypeItem(ServiceTypeHandle type, HWND wizard, int rowHeight);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnClick(const RECT& row, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;
    const WCHAR* GetText() override { return m_name.c_str(); }

    ServiceTypeHandle Type() const { return m_type; }
    int IconSize() const { return m_iconSize; }

private:
    ServiceTypeHandle m_type { nullptr }; // listed by the library while its plug-in runs
    HWND m_wizard { nullptr };
    std::u16string m_name;
    std::u16string m_description;
    int m_iconSize { 16 };
    IconHandle m_icon;
};
