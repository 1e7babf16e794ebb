#include "MessageCommands.h"

#include "BridgeDirectory.h"
#include "ServerTime.h"
#include "Session.h"

#include <api/Api.h>

namespace {

struct MessageHeaders {
    int64_t id { 0 };
    uint64_t sourceId { 0 };
    // Borrowed from OnMesg, which holds it.
    ContactHandle sender { nullptr };
    bool history { false };
};

// The sender; null for a bridge nobody knows, whose message is dropped.
OwnedContact SenderOf(Session& session, const Packet& packet, uint64_t sourceId)
{
    const uint64_t bridgeId = packet.GetHeaderUInt64("Bridge-Id");
    if (bridgeId == 0)
        return session.Contacts().ForId(sourceId);
    BridgeDirectory* bridges = session.Bridges();
    return OwnedContact(bridges ? bridges->ContactByUsername(bridgeId, sourceId, packet.GetHeader("Source-Username"))
                                : nullptr);
}

// The group or contact a first piece is addressed to.
struct MessageTarget {
    OwnedGroup group;
    OwnedContact contact;
    HandleBlock* Get() const { return group ? group.Get() : contact.Get(); }
};

MessageTarget TargetOf(Session& session, const Packet& packet, const MessageHeaders& headers)
{
    MessageTarget target;
    if (packet.HasHeader("Target-Id")) {
        // A bridge's group chat must already be known: a message to any other is dropped.
        const uint64_t chatId = packet.GetHeaderUInt64("Target-Id");
        if (const uint64_t bridgeId = packet.GetHeaderUInt64("Bridge-Id")) {
            BridgeDirectory* bridges = session.Bridges();
            target.group.Reset(bridges ? bridges->GroupChat(bridgeId, chatId) : nullptr);
        } else
            target.group.Reset(QV_GetGroup(static_cast<int64_t>(chatId), 1));
    } else if (headers.history && headers.sourceId == session.SubId()) {
        // The user's own message in a private history belongs to the conversation asked for.
        target.contact = session.Contacts().ForId(session.History().SourceId());
    } else
        target.contact = session.Contacts().ForId(session.SubId());
    return target;
}

void ApplyNickname(ContactHandle sender, const Packet& packet)
{
    if (!packet.HasHeader("name"))
        return;
    std::string nickname = packet.GetHeader("name");
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskNickname;
    record.nickname = nickname.c_str();
    QV_SetContactData(sender, &record, 0);
}

void StartMessage(Session& session, Packet& packet, const MessageHeaders& headers)
{
    const bool isGroup = packet.HasHeader("Target-Id");
    const MessageTarget target = TargetOf(session, packet, headers);
    if (!target.Get())
        return;
    ApplyNickname(headers.sender, packet);

    int32_t origin = kOriginLive;
    if (Session::CurrentState() == Session::SyncStored)
        origin = kOriginSignIn;
    else if (headers.history)
        origin = kOriginHistory;
    PacketTime stamp {};
    PacketTime corrected {};
    if (auto parsed = ServerTime::ParseMessageStamp(packet.GetHeaderView("Timestamp"))) {
        stamp = *parsed;
        corrected = ServerTime::Corrected(stamp, session.ServerTimeDelta());
    }
    const bool last = packet.HasHeader("Last");
    const std::string contentType = packet.GetHeader("Content-Type");
    const std::string advertUrl = packet.GetHeader("Advert-URL");
    const std::string caption = packet.GetHeader("Caption");

    MessageData record {};
    record.size = sizeof record;
    record.mask = ~kMessageMaskTotalLength2;
    record.id = headers.id;
    record.sender = headers.sender;
    record.target = target.Get();
    record.isGroup = isGroup ? 1 : 0;
    record.complete = last ? 1 : 0;
    record.contentType = contentType.c_str();
    record.advertUrl = advertUrl.c_str();
    record.caption = caption.c_str();
    record.body = packet.Body().data();
    record.bodyLength = static_cast<int32_t>(packet.Body().size());
    record.origin = origin;
    record.timeSeconds = stamp.seconds;
    record.timeMicroseconds = stamp.microseconds;
    record.correctedSeconds = corrected.seconds;
    record.correctedMicroseconds = corrected.microseconds;
    record.totalLength = packet.GetHeaderInt("Total-Length");
    OwnedMessage message(QV_CreateMessage(&record));
    if (last)
        session.Incoming().Remember(headers.sender, headers.id);

    // A subscriber (an open chat window) may mark it read.
    QV_EventRaise(kEventMessagesNew, message.Get());
    MessageData now = MessageDataOf(message.Get());
    if (!now.read && now.origin != kOriginHistory)
        QV_UnreadMessageAdd(message.Get());
    if (last)
        QV_EventRaise(kEventMessagesNewComplete, message.Get());
    else
        session.Incoming().Add(std::move(message));
}

// A first piece the set already holds, or a live message already taken: the server sent it
// again (a resent piece after a reconnect) and it must not become a second message.
bool AlreadyTaken(Session& session, const MessageHeaders& headers)
{
    if (headers.id == 0)
        return false;
    if (session.Incoming().Contains(headers.sender, headers.id))
        return true;
    return !headers.history && session.Incoming().Remembers(headers.sender, headers.id);
}

}

int OnMesg(Session& session, Packet& packet)
{
    session.OnMessageReceived();
    const int64_t correlationId = static_cast<int64_t>(packet.GetHeaderUInt64("Correlation-Id"));
    MessageHeaders headers;
    headers.id = static_cast<int64_t>(packet.GetHeaderUInt64("Mesg-Id"));
    headers.history = packet.HasHeader("Hist");
    headers.sourceId = packet.GetHeaderUInt64("Source-Id");
    const OwnedContact sender = SenderOf(session, packet, headers.sourceId);
    headers.sender = sender.Get();
    if (!sender)
        return 1;
    if (correlationId != 0)
        session.Incoming().Continue(headers.sender, correlationId, packet.Body().data(),
                                    static_cast<int32_t>(packet.Body().size()), packet.HasHeader("Last"));
    else if (!AlreadyTaken(session, headers))
        StartMessage(session, packet, headers);
    return 1;
}

void InstallMessageCommands(Session& session)
{
    // The bridge manager maps "BRIDGE MESG" to the same handler.
    session.SetCommandHandler("MESG", &OnMesg);
}
