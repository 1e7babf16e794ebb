// A friend request's row in the "friend requests" section of the home window: the requester's
// user name over the request's message (or what it has become: accepting, declining), the
// requester's icon, and what the row's events ask: its menu answers at once, Enter and a double
// tap open the dialog. The section is made once per run of the plug-in.
#pragma once

#include <api/Api.h>

class FriendRequest;

class FriendRequestItem {
public:
    // Shows the row and listens to the rows' events.
    explicit FriendRequestItem(FriendRequest& request);
    // Takes the row away.
    ~FriendRequestItem();
    FriendRequestItem(const FriendRequestItem&) = delete;
    FriendRequestItem& operator=(const FriendRequestItem&) = delete;

    FriendRequest& Request() const { return m_request; }
    // The home window's handle of the row; null when there is none.
    void* Handle() const { return m_handle; }

    // Shows or updates the row.
    void Refresh();
    // Takes the row away: the request has left its list, though a modal loop may still hold it.
    void Withdraw();
    // Opens the dialog on this request, closing one that is open.
    void OpenDialog();

    // The section is asked for again at the first row of the next run.
    static void ForgetSection();

private:
    static intptr_t OnEnterKey(void* context, void* parameter);
    static intptr_t OnLButton(void* context, void* parameter);
    static intptr_t OnContextMenu(void* context, void* parameter);
    void RunContextMenu(int32_t x, int32_t y);

    FriendRequest& m_request;
    void* m_handle { nullptr };
    Subscription* m_contextMenuSubscription { nullptr };
    Subscription* m_enterKeySubscription { nullptr };
    Subscription* m_tapSubscription { nullptr };
};
