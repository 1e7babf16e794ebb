#include "MessageRow.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>

#include <cstdio>

MessageData MessageRecord(MessageHandle message)
{
    MessageData record {};
    record.size = sizeof record;
    QV_GetMessageData(message, &record);
    return record;
}

std::u16string ContactName(ContactHandle contact)
{
    ContactData data {};
    data.size = sizeof data;
    QV_GetContactData(contact, &data);
    const char* name = data.customNickname && *data.customNickname ? data.customNickname : data.nickname;
    if (!name || !*name)
        name = data.userName;
    return Utf8ToWide(name ? name : "");
}

MessageRow::MessageRow(MessageHandle message, HWND list)
    : m_message(QV_DuplicateMessageHandle(message))
    , m_list(list)
{
    m_subscription = QV_MessageSubscribe(&MessageRow::OnChanged, message, this);
    MessageData record = MessageRecord(message);
    if (record.body && record.bodyLength != 0)
        m_body = Utf8ToWide(static_cast<const char*>(record.body));
}

MessageRow::~MessageRow()
{
    QV_MessageUnsubscribe(m_subscription);
}

intptr_t MessageRow::OnChanged(void* context, void*)
{
    auto* row = static_cast<MessageRow*>(context);
    // A body still arriving grows with its pieces.
    MessageData record = MessageRecord(row->m_message.Get());
    row->m_body = Utf8ToWide(record.body ? static_cast<const char*>(record.body) : "");
    if (row->m_list)
        InvalidateRect(row->m_list, nullptr, FALSE);
    return 0;
}

std::u16string MessageRow::SenderText() const
{
    MessageData record = MessageRecord(m_message.Get());
    return record.sender ? ContactName(record.sender) : Utf8ToWide(QV_GetPhrase("me"));
}

std::u16string MessageRow::StatusText() const
{
    MessageData record = MessageRecord(m_message.Get());
    if (record.failed)
        return Utf8ToWide(QV_GetPhrase("failed"));
    // The user's own message is on its way until the server has confirmed every byte.
    if (!record.sender && (!record.complete || record.totalLength2 < record.bodyLength))
        return Utf8ToWide(QV_GetPhrase("sending"));
    SYSTEMTIME local {};
    UnixTimeToSystemTime(local, record.timeSeconds, record.timeMicroseconds, true);
    char text[16] {};
    std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>(local.wHour), static_cast<unsigned>(local.wMinute));
    return Utf8ToWide(text);
}

void MessageRow::Draw(HDC dc, const RECT& row, bool listFocused, bool selected)
{
    std::u16string heading = SenderText() + u"  " + StatusText();
    const WCHAR* lines[] = { heading.c_str(), m_body.c_str() };
    DrawItemLinesAt(dc, row, 2, lines, nullptr, 0, ItemHeightForLines(1) / 3, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    (void)listFocused;
    (void)selected;
}

int MessageRow::Height()
{
    return ItemHeightForLines(2);
}

const WCHAR* MessageRow::GetText()
{
    return m_body.c_str();
}
