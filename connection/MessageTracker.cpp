#include "MessageTracker.h"

#include "MessagePieceRequest.h"
#include "MessageSender.h"
#include "Session.h"

#include <api/Api.h>

namespace {

// Service states in which nothing can be sent: offline, and connecting.
constexpr int32_t kServiceOffline = 0;
constexpr int32_t kServiceConnecting = 101;

MessageData RecordOf(MessageHandle message)
{
    MessageData record = MessageDataOf(message);
    return record;
}

ServiceHandle ServiceOfTarget(const MessageData& record)
{
    if (!record.target)
        return nullptr;
    if (record.isGroup) {
        GroupData group = GroupDataOf(static_cast<GroupHandle>(record.target));
        return group.service;
    }
    ContactData contact = ContactDataOf(static_cast<ContactHandle>(record.target));
    return contact.service;
}

}

MessageTracker::MessageTracker(MessageHandle message, MessageSender& sender, Session& session)
    : m_sender(sender)
    , m_session(session)
    , m_message(QV_DuplicateMessageHandle(message))
{
    m_messageSubscription = QV_MessageSubscribe(&MessageTracker::OnChange, m_message.Get(), this);
    m_service = ServiceOfTarget(RecordOf(m_message.Get()));
    if (m_service)
        m_serviceSubscription = QV_ServiceSubscribe(&MessageTracker::OnChange, m_service, this);
}

MessageTracker::~MessageTracker()
{
    if (m_serviceSubscription)
        QV_ServiceUnsubscribe(m_serviceSubscription);
    QV_MessageUnsubscribe(m_messageSubscription);
}

intptr_t MessageTracker::OnChange(void* context, void*)
{
    auto* tracker = static_cast<MessageTracker*>(context);
    tracker->SendAvailable();
    return 0;
}

bool MessageTracker::ServiceUsable() const
{
    if (!m_service)
        return false;
    ServiceData service = ServiceDataOf(m_service);
    return service.state != kServiceOffline && service.state != kServiceConnecting;
}

MessageTracker::Result MessageTracker::SendAvailable()
{
    // Our own writes to the message (its new id, the confirmed count) notify us again.
    if (m_sending || m_detached || !ServiceUsable())
        return CannotSend;
    // Held for the loop: a send may end the session, and that may drop this tracker.
    std::shared_ptr<MessageTracker> self = shared_from_this();
    m_sending = true;
    Result result = PieceSent;
    while (result == PieceSent && !m_detached)
        result = SendPiece();
    m_sending = false;
    return result == Waiting || result == Finished ? result : CannotSend;
}

MessageTracker::Result MessageTracker::SendPiece()
{
    if (m_cutter.Finished())
        return Finished;
    if (!SentByThisPlugin())
        return CannotSend;
    if (!m_sender.HasRoom(*this)) {
        m_sender.WaitForRoom(m_message.Get());
        return Waiting;
    }
    if (m_cutter.BytesSent() == 0 && QV_GetMessageID(m_message.Get()) == 0)
        MessageSender::GiveNewId(m_message.Get());
    const MessageData record = RecordOf(m_message.Get());
    const uint32_t bodyLength = record.bodyLength > 0 ? static_cast<uint32_t>(record.bodyLength) : 0;
    std::optional<MessagePiece> piece = m_cutter.Next(bodyLength, record.complete != 0);
    if (!piece)
        return Waiting;

    Packet packet("MESG");
    if (piece->first)
        packet.SetHeaderInt("Mesg-Id", static_cast<int32_t>(record.id));
    else
        packet.SetHeaderInt("Mesg-Id", QV_GetLUID());
    if (const uint64_t bridgeId = BridgeId()) {
        packet.SetCommand("BRIDGE MESG");
        packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    }
    packet.SetHeader("Content-Type", record.contentType ? record.contentType : "");
    packet.SetHeaderInt("Mesg-Target", record.isGroup ? 1 : 0);
    if (record.isGroup)
        packet.SetHeaderUInt64("Target-Id", static_cast<uint64_t>(QV_GetGroupID(static_cast<GroupHandle>(record.target))));
    else {
        ContactData contact = ContactDataOf(static_cast<ContactHandle>(record.target));
        if (contact.id != 0)
            packet.SetHeaderUInt64("Target-Id", static_cast<uint64_t>(contact.id));
        else
            packet.SetHeader("Name", contact.userName ? contact.userName : "");
    }
    if (!piece->first)
        packet.SetHeaderInt("Correlation-Id", static_cast<int32_t>(record.id));
    else if (record.caption && record.caption[0])
        packet.SetHeader("Caption", record.caption);
    if (piece->length > 0)
        packet.SetBody(std::string(static_cast<const char*>(record.body) + piece->offset, piece->length));
    if (piece->last)
        packet.SetHeaderInt("Last", 1);
    else if (piece->totalLength)
        packet.SetHeaderInt("Total-Length", *piece->totalLength);

    const uint32_t restarts = m_restarts;
    // In the window before the send: a refusal answers at once, from inside it.
    ++m_unanswered;
    m_sender.EnterWindow(*this);
    m_session.Requests().Send(std::make_shared<MessagePieceRequest>(packet, m_message.Get(), weak_from_this()));
    // Refused at once (offline): the message starts again later, not in this loop.
    if (m_restarts != restarts)
        return CannotSend;
    return m_cutter.Finished() ? Finished : PieceSent;
}

uint64_t MessageTracker::BridgeId() const
{
    BridgeDirectory* bridges = m_session.Bridges();
    return bridges ? bridges->BridgeIdForService(m_service) : 0;
}

// The session's own service, or a bridge of it; any other service's messages go another way.
bool MessageTracker::SentByThisPlugin() const
{
    return m_service == m_session.PrimaryService() || BridgeId() != 0;
}

void MessageTracker::Restart()
{
    m_cutter.Restart();
    ++m_restarts;
    MessageSender::GiveNewId(m_message.Get());
}

void MessageTracker::Finish()
{
    m_sender.Drop(m_message.Get());
}

void MessageTracker::Detach()
{
    m_detached = true;
    m_sender.LeaveWindow(*this);
}

void MessageTracker::OnPieceAnswered()
{
    if (m_unanswered > 0 && --m_unanswered == 0 && !m_detached)
        m_sender.LeaveWindow(*this);
}
