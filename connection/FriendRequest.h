// Somebody's wish to become the user's contact, waiting for the user's answer: on the user's own
// service (keyed by the asking contact's id) or on a bridged network (keyed by the network's
// request id). Each request shows itself as a row of the home window for as long as it is listed,
// and goes when the server confirms the answer, when a newer request takes its id, or when its
// list is emptied. UI thread only.
#pragma once

#include <api/Api.h>
#include <api/Connection.h>
#include <api/OwnedHandle.h>
#include <common/SharedHandle.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class FriendRequestItem;
class FriendRequestList;

class FriendRequest {
public:
    enum State : int32_t { Pending = 0, Accepting = 1, Declining = 2 };

    // Duplicates both handles and shows the row.
    FriendRequest(ServiceHandle service, ContactHandle contact, uint64_t id, std::string message);
    // Takes the row away and closes the dialog, whichever request that shows.
    ~FriendRequest();
    FriendRequest(const FriendRequest&) = delete;
    FriendRequest& operator=(const FriendRequest&) = delete;

    ServiceHandle Service() const { return m_service.Get(); }
    ContactHandle Contact() const { return m_contact.Get(); }
    uint64_t Id() const { return m_id; }
    const std::string& Message() const { return m_message; }
    State CurrentState() const { return m_state; }
    FriendRequestItem* Item() const { return m_item.get(); }

    // False once the request has left its list: confirmed, replaced or emptied away. Whoever kept
    // it alive across a modal loop does nothing more with it then.
    bool Listed() const { return m_list != nullptr; }
    // Keeps the listed request alive, e.g. across a modal loop that may dispatch its removal;
    // empty when it is no longer listed.
    SharedHandle<FriendRequest> Hold() const;

    // Sends the answer through the service and shows it on the row until the server confirms.
    void Answer(bool accept);
    // Whether the requester is on the user's contact list already.
    bool RequesterListed() const;

private:
    friend class FriendRequestList;

    OwnedService m_service;
    OwnedContact m_contact;
    uint64_t m_id { 0 };
    std::string m_message;
    std::unique_ptr<FriendRequestItem> m_item;
    State m_state { Pending };
    FriendRequestList* m_list { nullptr };
};

// The pending requests of one service.
class FriendRequestList {
public:
    explicit FriendRequestList(ServiceHandle service);
    ~FriendRequestList();
    FriendRequestList(const FriendRequestList&) = delete;
    FriendRequestList& operator=(const FriendRequestList&) = delete;

    // A bridge's list holds no service while the bridge is dropped, so that nothing keeps it.
    void SetService(ServiceHandle service);
    // A request under an id already listed replaces the older one.
    void Add(uint64_t id, std::string message, ContactHandle contact);
    void Remove(uint64_t id);
    void Clear();

    size_t Count() const { return m_requests.size(); }
    // Null when none is listed under the id.
    FriendRequest* Find(uint64_t id) const;
    SharedHandle<FriendRequest> Holder(uint64_t id) const;

private:
    static void Unlist(SharedHandle<FriendRequest>& request);

    std::map<uint64_t, SharedHandle<FriendRequest>> m_requests;
    OwnedService m_service;
};
