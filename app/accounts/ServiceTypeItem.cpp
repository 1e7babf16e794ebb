#include "accounts/ServiceTypeItem.h"

#include <api/Api.h>
#include <common/TextConversion.h>

namespace {

int IconSizeForRow(int height)
{
    return height > 47 ? 44 : height > 33 ? 32 : height > 23 ? 22 : 16;
}

}

ServiceTypeItem::ServiceTypeItem(ServiceTypeHandle type, HWND wizard, int rowHeight)
    : m_type(type)
    , m_wizard(wizard)
    , m_iconSize(IconSizeForRow(rowHeight))
{
    ServiceTypeData record = ServiceTypeDataOf(type);
    m_name = Utf8ToWide(record.code ? record.code : "");
    m_description = Utf8ToWide(record.description ? record.description : "");
    if (record.firstIconModule && record.firstIconResource)
        m_icon.Load(record.firstIconModule, static_cast<UINT>(record.firstIconResource), m_iconSize);
}

void ServiceTypeItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    const WCHAR* lines[] = { m_name.c_str(), m_description.c_str() };
    DrawItemLines(dc, row, 2, lines, m_icon.Get(), m_iconSize);
}

int ServiceTypeItem::Height()
{
    return ItemHeightForLines(2);
}

void ServiceTypeItem::Activate()
{
    PostMessageW(m_wizard, WM_COMMAND, IDOK, 0);
}

void ServiceTypeItem::OnClick(const RECT&, int, int, UINT)
{
    Activate();
}

void ServiceTypeItem::ContextMenu(POINT)
{
    Activate();
}
