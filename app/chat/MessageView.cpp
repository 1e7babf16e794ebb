#include "MessageView.h"

#include "ChatWindow.h"
#include "EventItem.h"
#include "HistoryItem.h"
#include "ImageMessageItem.h"
#include "MessageItem.h"

#include <toolkit/FontCache.h>
#include <toolkit/TextItem.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/Connection.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <cstring>
#include <string_view>

namespace {

constexpr int kFollowSlack = 10;

}

MessageView::MessageView(HWND parent, ChatWindow* chat)
    : ListControl(parent)
    , m_chat(chat)
{
    m_guiRefresh.Reset(QV_EventSubscribe(&MessageView::OnGuiRefresh, kEventGuiRefresh, this, 0));
}

intptr_t MessageView::OnGuiRefresh(void* context, void*)
{
    auto* view = static_cast<MessageView*>(context);
    for (auto& row : view->m_rows) {
        if (auto* message = dynamic_cast<MessageItem*>(row.Get()))
            message->TakeNewFonts();
        else if (auto* event = dynamic_cast<EventItem*>(row.Get()))
            event->Remeasure();
    }
    view->Refresh();
    return 0;
}

SharedHandle<ListItem> MessageView::CreateRow(MessageView* view, MessageHandle message)
{
    MessageData record = MessageRecord(message);
    std::string_view type = record.contentType ? record.contentType : "";
    SharedHandle<ListItem> row;
    if (type == "morvanta/x-admin")
        row = SharedHandle<ListItem>::Make<AdminEventItem>(view, record);
    else if (type == "morvanta/x-group")
        row = SharedHandle<ListItem>::Make<GroupEventItem>(view, record);
    else if (type == "morvanta/x-event")
        row = SharedHandle<ListItem>::Make<EventItem>(view, Utf8StringToWide(MessageBodyText(record)),
                                                      GetThemeManager()->CurrentTheme()->EventText);
    else if (type.starts_with("text/"))
        row = SharedHandle<ListItem>::Make<TextMessageItem>(view, message);
    else if (type.starts_with("image/"))
        row = SharedHandle<ListItem>::Make<ImageMessageItem>(view, message);
    else if (type.starts_with("audio/"))
        row = SharedHandle<ListItem>::Make<AudioMessageItem>(view, message);
    else
        row = SharedHandle<ListItem>::Make<MessageItem>(view, message);
    return row;
}

MessageItem* MessageView::AddMessage(MessageHandle message)
{
    SharedHandle<ListItem> row = CreateRow(this, message);
    auto* item = dynamic_cast<MessageItem*>(row.Get());
    // An event row ends the current bubble.
    if (item && m_lastMessageItem && m_lastMessageItem->Sender() == item->Sender()) {
        m_lastMessageItem->SetLastOfRun(false);
        item->SetFirstOfRun(false);
    }
    m_lastMessageItem = item;
    if (!m_firstMessageItem)
        m_firstMessageItem = item;
    AppendItem(std::move(row));
    return item;
}

void MessageView::AddStatusLine(const std::u16string& text)
{
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<EventItem>(
        this, text, GetThemeManager()->CurrentTheme()->StatusLineText);
    AppendItem(std::move(row));
    m_lastMessageItem = nullptr;
}

void MessageView::AddHistoryPlaceholder()
{
    const bool hadHistoryRow = m_hasHistoryRow && !m_rows.empty();
    if (hadHistoryRow)
        RemoveFirstRow();
    std::u16string retrieving = Phrase("retrieving history");
    std::u16string wait = Phrase("please wait");
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<TextItem>(nullptr, retrieving.c_str(), wait.c_str());
    PrependItem(std::move(row));
    if (hadHistoryRow)
        AddHistoryItem(nullptr);
}

void MessageView::AddHistoryItem(ServiceHandle service)
{
    bool allowed = true;
    if (service) {
        ServiceData data = ServiceDataOf(service);
        if (data.type) {
            ServiceTypeData type = ServiceTypeDataOf(data.type);
            allowed = (QV_GetVariantLong(kVariantPrivileges) & kPrivilegePremium) != 0
                && (type.capabilities & kCapabilityHistory) != 0
                && QV_GetSettingLong(kSettingEnableBridgeHistory, 0) != 0;
        }
    }
    if (!allowed)
        return;
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<HistoryItem>(this);
    PrependItem(std::move(row));
    m_hasHistoryRow = true;
}

MessageItem* MessageView::PlaceHistoryMessage(MessageHandle message, size_t index)
{
    if (index >= m_rows.size())
        return nullptr;
    SharedHandle<ListItem> row = CreateRow(this, message);
    auto* item = dynamic_cast<MessageItem*>(row.Get());
    // Only a neighbour joins: a status line or an event between them keeps two bubbles.
    const bool aboveFirst = index + 1 < m_rows.size() && m_rows[index + 1].Get() == m_firstMessageItem;
    if (item && aboveFirst && m_firstMessageItem && m_firstMessageItem->Sender() == item->Sender()) {
        item->SetLastOfRun(false);
        m_firstMessageItem->SetFirstOfRun(false);
    }
    if (item)
        m_firstMessageItem = item;
    if (index + 1 == m_rows.size())
        m_lastMessageItem = item; // the view had nothing below
    m_rows[index] = std::move(row);
    Refresh();
    return item;
}

void MessageView::AppendItem(SharedHandle<ListItem> row)
{
    SCROLLINFO before {};
    before.cbSize = sizeof before;
    before.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(hwnd(), SB_VERT, &before);
    const int previousLast = static_cast<int>(m_rows.size()) - 1;
    bool follow = static_cast<unsigned>(before.nMax - kFollowSlack) <= before.nPage
        || static_cast<unsigned>(before.nMax - static_cast<int>(before.nPage) - kFollowSlack)
            <= static_cast<unsigned>(before.nPos);
    // The user is reading further up: leave the view where it is.
    if (HasFocus() && m_chat && GetActiveWindow() == m_chat->hwnd() && Selection() != previousLast)
        follow = false;
    m_rows.push_back(std::move(row));
    Layout();
    if (follow) {
        const int last = static_cast<int>(m_rows.size()) - 1;
        SetSelection(last);
        EnsureVisible(last);
    }
    Invalidate(false);
}

void MessageView::PrependItem(SharedHandle<ListItem> row)
{
    m_rows.push_front(std::move(row));
    Layout();
    SetSelection(0);
    EnsureVisible(0);
    Invalidate(false);
}

void MessageView::RemoveFirstRow()
{
    if (m_rows.empty())
        return;
    if (m_rows.front().Get() == m_firstMessageItem)
        m_firstMessageItem = nullptr;
    if (m_rows.front().Get() == m_lastMessageItem)
        m_lastMessageItem = nullptr;
    m_rows.pop_front();
    Refresh();
}

void MessageView::JumpTo(bool top)
{
    if (m_rows.empty())
        return;
    const int index = top ? 0 : static_cast<int>(m_rows.size()) - 1;
    SetSelection(index);
    EnsureVisible(index);
    Refresh();
}

void MessageView::DrawBackground(HDC dc, int left, int top, int right, int bottom)
{
    GetThemeManager()->CurrentTheme()->DrawViewBackground(dc, RECT { left, top, right, bottom });
}

LRESULT MessageView::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down) {
        const bool forwarded = (key >= 0x30 && key <= 0x5A) || key == VK_LEFT || key == VK_RIGHT || key == VK_UP
            || key == VK_DOWN || key == VK_ESCAPE;
        if (forwarded)
            SendMessageW(GetParent(window), WM_KEYDOWN, key, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
        if (key == VK_LEFT || key == VK_RIGHT)
            return 0;
    }
    return ListControl::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

LRESULT MessageView::OnSize(HWND window, UINT type, int width, int height)
{
    RECT client {};
    GetClientRect(window, &client);
    int inches = client.right - client.left;
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL))
        inches -= GetSystemMetrics(SM_CXVSCROLL);
    inches /= std::max(GetLogPixelsY(), 1);
    if (inches >= 5) {
        m_avatarColumn = 36;
        m_avatarSize = 32;
    } else if (inches >= 3) {
        m_avatarColumn = 26;
        m_avatarSize = 22;
    } else {
        m_avatarColumn = 0;
        m_avatarSize = 0;
    }
    return ListControl::OnSize(window, type, width, height);
}
