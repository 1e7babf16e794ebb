#include "accounts/BlockedContactItem.h"

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/ListControl.h>

#include <cinttypes>
#include <cstdio>

namespace {

WideString IdText(uint64_t id)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, id);
    return Utf8ToWide(text);
}

}

BlockedContactItem::BlockedContactItem(ListControl* list, uint64_t contactId)
    : LabelItem(list, IdText(contactId))
    , m_contactId(contactId)
    , m_service(QV_GetPrimaryService())
{
    ContactHandleQuery query {};
    query.id = contactId;
    query.create = 0;
    QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, m_service.Get()).c_str(), &query);
    if (!query.contact)
        return;
    m_contact.Reset(query.contact);
    m_subscription.Reset(QV_ContactSubscribe(&BlockedContactItem::OnContactChanged, m_contact.Get(), this));
    RefreshLabel();
}

int BlockedContactItem::Height()
{
    return ItemHeightForLines(2);
}

intptr_t BlockedContactItem::OnContactChanged(void* context, void*)
{
    auto* item = static_cast<BlockedContactItem*>(context);
    item->RefreshLabel();
    if (item->m_list)
        InvalidateRect(item->m_list->hwnd(), nullptr, FALSE);
    return 0;
}

void BlockedContactItem::RefreshLabel()
{
    ContactData record = ContactDataOf(m_contact.Get());
    if (record.customNickname && *record.customNickname)
        m_text = Utf8ToWide(record.customNickname);
    else if (record.nickname && *record.nickname)
        m_text = Utf8ToWide(record.nickname);
    else
        m_text = IdText(m_contactId);
}

void BlockedContactItem::ContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, Unblock, Phrase("unblock contact").c_str());
    AppendMenuW(menu, MF_STRING, Properties, Phrase("properties").c_str());
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD, screen.x, screen.y,
                                                           static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), nullptr));
    DestroyMenu(menu);
    // The list may be rebuilt by the command: the row is held by it until the call returns.
    ListControl* list = m_list;
    Execute(chosen);
    if (list)
        list->Refresh();
}

void BlockedContactItem::Execute(UINT command)
{
    if (command == Unblock) {
        // The row goes once the server's block list comes back without the contact.
        BlockRecord record {};
        record.contactId = m_contactId;
        record.kinds = 1;
        record.remove = 1;
        QV_CallFunction(ServiceFunctionName(kServiceSetIgnore, m_service.Get()).c_str(), &record);
    } else if (command == Properties && m_contact) {
        QV_CallFunction(kFunctionContactProperties, m_contact.Get());
    }
}
