#include "FriendRequestItem.h"

#include "FriendRequest.h"
#include "FriendRequestDialog.h"

#include <api/HomeWindow.h>
#include <api/Icons.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <string>
#include <utility>

namespace {

constexpr const char* kSectionName = "AWAITING_ACCEPTANCE";

enum MenuCommand : UINT { kMenuAccept = 1, kMenuDecline = 2, kMenuChat = 3, kMenuProperties = 4, kMenuView = 5 };

// The section of this run: asked for at the first row, and again while no home window gave one.
struct SectionHolder {
    void* handle { nullptr };
};

SectionHolder& Section()
{
    static SectionHolder section;
    return section;
}

void* SectionHandle()
{
    SectionHolder& section = Section();
    if (!section.handle) {
        const std::string title = QV_GetPhrase("friend requests (header)");
        HomeSectionRecord record {};
        record.size = sizeof record;
        record.name = kSectionName;
        record.title = title.c_str();
        record.insertFirst = 1;
        section.handle = reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewCreateSection, &record));
    }
    return section.handle;
}

void AppendItem(HMENU menu, UINT command, const char* key)
{
    const WideString text = Phrase(key);
    AppendMenuW(menu, MF_STRING, command, text.c_str());
}

}

FriendRequestItem::FriendRequestItem(FriendRequest& request)
    : m_request(request)
{
    Refresh();
    m_contextMenuSubscription = QV_EventSubscribe(&FriendRequestItem::OnContextMenu, kEventOverviewItemContextMenu, this, 0);
    m_enterKeySubscription = QV_EventSubscribe(&FriendRequestItem::OnEnterKey, kEventOverviewItemEnterKey, this, 0);
    m_tapSubscription = QV_EventSubscribe(&FriendRequestItem::OnLButton, kEventOverviewItemLButton, this, 0);
}

FriendRequestItem::~FriendRequestItem()
{
    Withdraw();
    QV_EventUnsubscribe(m_contextMenuSubscription);
    QV_EventUnsubscribe(m_enterKeySubscription);
    QV_EventUnsubscribe(m_tapSubscription);
}

void FriendRequestItem::ForgetSection()
{
    Section() = SectionHolder {};
}

void FriendRequestItem::Withdraw()
{
    if (void* handle = std::exchange(m_handle, nullptr))
        QV_CallFunction(kFunctionOverviewDeleteItem, handle);
}

void FriendRequestItem::Refresh()
{
    void* section = SectionHandle();
    ContactData contact = ContactDataOf(m_request.Contact());
    IconResource icon {};
    QV_GetContactIconResource(&icon, m_request.Contact());

    std::string subtitle;
    switch (m_request.CurrentState()) {
    case FriendRequest::Accepting:
        subtitle = QV_GetPhrase("accepting contact");
        break;
    case FriendRequest::Declining:
        subtitle = QV_GetPhrase("declining contact");
        break;
    case FriendRequest::Pending:
        if (!m_request.Message().empty())
            subtitle = m_request.Message();
        else if (contact.customNickname && contact.customNickname[0])
            subtitle = contact.customNickname;
        else if (contact.nickname)
            subtitle = contact.nickname;
        break;
    }

    HomeItemRecord record {};
    record.size = sizeof record;
    record.section = section;
    record.item = m_handle;
    record.title = contact.userName ? contact.userName : "";
    record.subtitle = subtitle.c_str();
    record.iconModule = icon.module;
    record.iconResource = icon.name;
    if (!m_handle)
        m_handle = reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewAddStaticItem, &record));
    else
        QV_CallFunction(kFunctionOverviewUpdateStaticItem, &record);
}

void FriendRequestItem::OpenDialog()
{
    FriendRequestDialog::Open(*this);
}

intptr_t FriendRequestItem::OnEnterKey(void* context, void* parameter)
{
    auto* self = static_cast<FriendRequestItem*>(context);
    auto* item = static_cast<void**>(parameter);
    if (!item || !self->m_handle || *item != self->m_handle)
        return 0;
    if (self->m_request.Listed())
        self->OpenDialog();
    return 1;
}

intptr_t FriendRequestItem::OnLButton(void* context, void* parameter)
{
    auto* self = static_cast<FriendRequestItem*>(context);
    auto* tap = static_cast<HomeItemTap*>(parameter);
    if (!tap || !self->m_handle || tap->item != self->m_handle)
        return 0;
    if (tap->doubleTap && self->m_request.Listed())
        self->OpenDialog();
    return 1;
}

intptr_t FriendRequestItem::OnContextMenu(void* context, void* parameter)
{
    auto* self = static_cast<FriendRequestItem*>(context);
    auto* menu = static_cast<HomeItemMenu*>(parameter);
    if (!menu || !self->m_handle || menu->item != self->m_handle)
        return 0;
    if (self->m_request.Listed())
        self->RunContextMenu(menu->x, menu->y);
    return 1;
}

void FriendRequestItem::RunContextMenu(int32_t x, int32_t y)
{
    // The menu and the question run modal loops that dispatch packets: a session end, the bridge
    // going off, a newer request or the server's confirmation may unlist the request meanwhile.
    // Held, it outlives the loops; unlisted, it is left alone.
    const SharedHandle<FriendRequest> hold = m_request.Hold();
    HMENU menu = CreatePopupMenu();
    AppendItem(menu, kMenuView, "view request");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendItem(menu, kMenuAccept, "accept");
    AppendItem(menu, kMenuDecline, "decline");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendItem(menu, kMenuChat, "chat");
    AppendItem(menu, kMenuProperties, "properties");
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                                            static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)),
                                                            nullptr));
    DestroyMenu(menu);
    if (!hold->Listed())
        return;

    switch (command) {
    case kMenuAccept:
        if (!hold->RequesterListed()) {
            const WideString prompt = Phrase("counteradd prompt");
            const WideString title = Phrase("counteradd title");
            const int choice = MessageBoxW(nullptr, prompt.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION);
            if (!hold->Listed())
                return;
            if (choice == IDYES) {
                ContactData contact = ContactDataOf(hold->Contact());
                const std::string message = QV_GetPhrase("default counteradd message");
                TextRequestRecord add { sizeof(TextRequestRecord), contact.userName ? contact.userName : "",
                                        message.c_str(), nullptr, nullptr };
                QV_CallFunction(ServiceFunctionName(kServiceAddContact, hold->Service()).c_str(), &add);
                if (!hold->Listed())
                    return;
            }
        }
        hold->Answer(true);
        return;
    case kMenuDecline:
        hold->Answer(false);
        return;
    case kMenuChat:
        QV_CallFunction(kFunctionChatContact, hold->Contact());
        break;
    case kMenuProperties:
        QV_CallFunction(kFunctionContactProperties, hold->Contact());
        break;
    case kMenuView:
        OpenDialog();
        break;
    default:
        break;
    }
    if (hold->Listed())
        Refresh();
}
