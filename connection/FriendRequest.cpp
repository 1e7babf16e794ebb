#include "FriendRequest.h"

#include "FriendRequestDialog.h"
#include "FriendRequestItem.h"

FriendRequest::FriendRequest(ServiceHandle service, ContactHandle contact, uint64_t id, std::string message)
    : m_service(service ? QV_DuplicateServiceHandle(service) : nullptr)
    , m_contact(contact ? QV_DuplicateContactHandle(contact) : nullptr)
    , m_id(id)
    , m_message(std::move(message))
{
    m_item = std::make_unique<FriendRequestItem>(*this);
}

FriendRequest::~FriendRequest()
{
    m_item.reset();
    FriendRequestDialog::Dismiss();
}

SharedHandle<FriendRequest> FriendRequest::Hold() const
{
    return m_list ? m_list->Holder(m_id) : SharedHandle<FriendRequest>();
}

void FriendRequest::Answer(bool accept)
{
    // A request that has left its list is answered already, or was never to be.
    if (!Listed())
        return;
    // The call may end the session, and the request with it.
    const SharedHandle<FriendRequest> hold = Hold();
    ContactAnswerRecord answer {};
    answer.contactId = m_id;
    answer.accepted = accept ? 1 : 0;
    m_state = accept ? Accepting : Declining;
    QV_CallFunction(ServiceFunctionName(kServiceAcceptContact, m_service.Get()).c_str(), &answer);
    if (Listed() && m_item)
        m_item->Refresh();
}

bool FriendRequest::RequesterListed() const
{
    OwnedGroup everyone(QV_GetGroup(0, 1));
    return QV_GroupContainsMember(everyone.Get(), m_contact.Get()) != 0;
}

FriendRequestList::FriendRequestList(ServiceHandle service)
{
    SetService(service);
}

FriendRequestList::~FriendRequestList()
{
    m_service.Reset();
    Clear();
}

void FriendRequestList::SetService(ServiceHandle service)
{
    m_service.Reset(service ? QV_DuplicateServiceHandle(service) : nullptr);
}

void FriendRequestList::Add(uint64_t id, std::string message, ContactHandle contact)
{
    SharedHandle<FriendRequest> request;
    SharedHandle<FriendRequest>::Create(request, new FriendRequest(m_service.Get(), contact, id, std::move(message)));
    request->m_list = this;
    SharedHandle<FriendRequest> older = std::exchange(m_requests[id], request);
    Unlist(older);
}

void FriendRequestList::Remove(uint64_t id)
{
    auto it = m_requests.find(id);
    if (it == m_requests.end())
        return;
    SharedHandle<FriendRequest> request = std::move(it->second);
    m_requests.erase(it);
    Unlist(request);
}

void FriendRequestList::Clear()
{
    // Taken out first: a request's destruction reaches the home window and may come back here.
    std::map<uint64_t, SharedHandle<FriendRequest>> requests;
    requests.swap(m_requests);
    for (auto& [id, request] : requests)
        Unlist(request);
}

FriendRequest* FriendRequestList::Find(uint64_t id) const
{
    auto it = m_requests.find(id);
    return it == m_requests.end() ? nullptr : it->second.Get();
}

SharedHandle<FriendRequest> FriendRequestList::Holder(uint64_t id) const
{
    auto it = m_requests.find(id);
    return it == m_requests.end() ? SharedHandle<FriendRequest>() : it->second;
}

void FriendRequestList::Unlist(SharedHandle<FriendRequest>& request)
{
    if (request.IsEmpty())
        return;
    request->m_list = nullptr;
    // The row goes at once, also while a modal loop keeps the request alive.
    if (request->m_item)
        request->m_item->Withdraw();
    request.Release();
}
