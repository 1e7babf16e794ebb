#include "RequestRegistry.h"

#include "PacketConnection.h"

#include <vector>

RequestRegistry::RequestRegistry(PacketConnection& connection, std::function<int32_t()> connectionState)
    : m_connection(connection)
    , m_connectionState(std::move(connectionState))
{
}

bool RequestRegistry::ServerTakesRequests(int32_t state)
{
    return state == ConnectionState::SyncTypes || state == ConnectionState::SyncContacts
        || state == ConnectionState::SyncStored || state == ConnectionState::Online;
}

void RequestRegistry::Send(std::shared_ptr<Request> request)
{
    if (m_connectionState() == ConnectionState::Offline) {
        request->OnResult(kRequestNotConnected, nullptr);
        return;
    }
    Add(request);
    // Held while the server is not signed in: it would ignore the packet, and a message piece
    // written then counts as possibly delivered at the session's end. While a resume is under
    // way a new request also waits rather than overtaking an earlier piece that goes again.
    if (!ServerTakesRequests(m_connectionState()))
        return;
    if (m_connection.Send(request->RequestPacket()))
        request->MarkWritten();
}

void RequestRegistry::Add(std::shared_ptr<Request> request)
{
    m_pending[request->MesgId()] = std::move(request);
}

void RequestRegistry::OnResponse(int64_t mesgId, int64_t code, const char* text)
{
    auto it = m_pending.find(mesgId);
    if (it == m_pending.end())
        return;
    std::shared_ptr<Request> request = std::move(it->second);
    m_pending.erase(it);
    if (!request->OnResult(code, text))
        m_pending[mesgId] = std::move(request);
}

void RequestRegistry::WriteHeld()
{
    // A snapshot, as below: a failed write may end the session under the loop.
    std::vector<std::shared_ptr<Request>> held;
    for (auto& [id, request] : m_pending) {
        if (!request->Written())
            held.push_back(request);
    }
    for (auto& request : held) {
        if (!m_connection.Send(request->RequestPacket()))
            return;
        request->MarkWritten();
    }
}

void RequestRegistry::ResendAll()
{
    // A snapshot: a send that fails closes the connection, which may end the session and
    // empty the map under the loop. What is not sent waits for the next resume.
    std::vector<std::shared_ptr<Request>> pending;
    for (auto& [id, request] : m_pending)
        pending.push_back(request);
    for (auto& request : pending) {
        if (!m_connection.Send(request->RequestPacket()))
            return;
        request->MarkWritten();
    }
}

void RequestRegistry::FailAll()
{
    // Taken out first: a result operation may add new requests.
    std::map<int64_t, std::shared_ptr<Request>> pending;
    pending.swap(m_pending);
    for (auto& [id, request] : pending)
        request->OnResult(kRequestNotConnected, nullptr);
}
