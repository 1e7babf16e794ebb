#include "MessageCommands.h"

#include "BridgeDirectory.h"
#include "ServerTime.h"
#include "Session.h"

#include <api/Api.h>
#include <common/WebAddress.h>

namespace {

// The headers the handler reads, found in one pass over the packet's few: looked up one by one,
// by name, they cost more than the rest of a piece's handling. Views into the packet.
struct MessageHeaders {
    int64_t id { 0 };
    int64_t correlationId { 0 };
    uint64_t sourceId { 0 };
    uint64_t bridgeId { 0 };
    bool history { false };
    bool last { false };
    bool hasTarget { false };
    uint64_t targetId { 0 };
    bool hasName { false };
    std::string_view name;
    std::string_view sourceUsername;
    std::string_view timestamp;
    std::string_view contentType;
    std::string_view advertUrl;
    std::string_view caption;
    std::string_view totalLength;
    // Borrowed from OnMesg, which holds it.
    ContactHandle sender { nullptr };
    // The piece's bytes, taken out of the packet by OnMesg.
    std::string_view body;
};

// The texts of a first piece copied into `kept`, the views pointed there: the calls that follow
// tell subscribers, and one that ends the connection clears the packet they pointed into.
void KeepTexts(MessageHeaders& headers, std::string& kept)
{
    std::string_view* const texts[] = { &headers.name, &headers.sourceUsername, &headers.timestamp,
        &headers.contentType, &headers.advertUrl, &headers.caption, &headers.totalLength };
    size_t total = 0;
    for (const std::string_view* text : texts)
        total += text->size();
    // Room for all at once, so no view is moved by a later append.
    kept.reserve(total);
    for (std::string_view* text : texts) {
        const size_t at = kept.size();
        kept.append(*text);
        *text = std::string_view(kept).substr(at, text->size());
    }
}

MessageHeaders ReadHeaders(const Packet& packet)
{
    MessageHeaders headers;
    // Stored names are lower-case, as a lookup by name would compare them.
    for (const auto& [name, value] : packet.Headers()) {
        if (name == "mesg-id")
            headers.id = static_cast<int64_t>(LeadingUInt64(value));
        else if (name == "correlation-id")
            headers.correlationId = static_cast<int64_t>(LeadingUInt64(value));
        else if (name == "source-id")
            headers.sourceId = LeadingUInt64(value);
        else if (name == "bridge-id")
            headers.bridgeId = LeadingUInt64(value);
        else if (name == "hist")
            headers.history = true;
        else if (name == "last")
            headers.last = true;
        else if (name == "target-id") {
            headers.hasTarget = true;
            headers.targetId = LeadingUInt64(value);
        } else if (name == "name") {
            headers.hasName = true;
            headers.name = value;
        } else if (name == "source-username")
            headers.sourceUsername = value;
        else if (name == "timestamp")
            headers.timestamp = value;
        else if (name == "content-type")
            headers.contentType = value;
        else if (name == "advert-url") {
            // Only a web address is an advertisement's link: the shell would start any other
            // text as a program or open it as a file.
            if (IsWebAddress(value))
                headers.advertUrl = value;
        }
        else if (name == "caption")
            headers.caption = value;
        else if (name == "total-length")
            headers.totalLength = value;
    }
    return headers;
}

// The sender; null for a bridge nobody knows, whose message is dropped.
OwnedContact SenderOf(Session& session, const MessageHeaders& headers)
{
    if (headers.bridgeId == 0)
        return session.Contacts().ForId(headers.sourceId);
    BridgeDirectory* bridges = session.Bridges();
    return OwnedContact(bridges ? bridges->ContactByUsername(headers.bridgeId, headers.sourceId,
                                                             std::string(headers.sourceUsername))
                                : nullptr);
}

// The group or contact a first piece is addressed to.
struct MessageTarget {
    OwnedGroup group;
    OwnedContact contact;
    HandleBlock* Get() const { return group ? group.Get() : contact.Get(); }
};

MessageTarget TargetOf(Session& session, const MessageHeaders& headers)
{
    MessageTarget target;
    if (headers.hasTarget) {
        // A bridge's group chat must already be known: a message to any other is dropped.
        if (headers.bridgeId != 0) {
            BridgeDirectory* bridges = session.Bridges();
            target.group.Reset(bridges ? bridges->GroupChat(headers.bridgeId, headers.targetId) : nullptr);
        } else
            target.group.Reset(QV_GetGroup(static_cast<int64_t>(headers.targetId), 1));
    } else if (headers.history && headers.sourceId == session.SubId()) {
        // The user's own message in a private history belongs to the conversation asked for.
        target.contact = session.Contacts().ForId(session.History().SourceId());
    } else
        target.contact = session.Contacts().ForId(session.SubId());
    return target;
}

void ApplyNickname(const MessageHeaders& headers)
{
    if (!headers.hasName)
        return;
    const std::string nickname(headers.name);
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskNickname;
    record.nickname = nickname.c_str();
    QV_SetContactData(headers.sender, &record, 0);
}

void StartMessage(Session& session, const MessageHeaders& headers)
{
    const MessageTarget target = TargetOf(session, headers);
    if (!target.Get())
        return;
    ApplyNickname(headers);

    int32_t origin = kOriginLive;
    if (Session::CurrentState() == Session::SyncStored)
        origin = kOriginSignIn;
    else if (headers.history)
        origin = kOriginHistory;
    PacketTime stamp {};
    PacketTime corrected {};
    if (auto parsed = ServerTime::ParseMessageStamp(headers.timestamp)) {
        stamp = *parsed;
        corrected = ServerTime::Corrected(stamp, session.ServerTimeDelta());
    }
    const bool last = headers.last;
    const std::string contentType(headers.contentType);
    const std::string advertUrl(headers.advertUrl);
    const std::string caption(headers.caption);

    MessageData record {};
    record.size = sizeof record;
    record.mask = ~kMessageMaskTotalLength2;
    record.id = headers.id;
    record.sender = headers.sender;
    record.target = target.Get();
    record.isGroup = headers.hasTarget ? 1 : 0;
    record.complete = last ? 1 : 0;
    record.contentType = contentType.c_str();
    record.advertUrl = advertUrl.c_str();
    record.caption = caption.c_str();
    record.body = headers.body.data();
    record.bodyLength = static_cast<int32_t>(headers.body.size());
    record.origin = origin;
    record.timeSeconds = stamp.seconds;
    record.timeMicroseconds = stamp.microseconds;
    record.correctedSeconds = corrected.seconds;
    record.correctedMicroseconds = corrected.microseconds;
    record.totalLength = HeaderInt(headers.totalLength);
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
    MessageHeaders headers = ReadHeaders(packet);
    // What the piece needs is taken out of the packet before the first call that may tell
    // subscribers; the body goes back to the packet afterwards, its room kept for the next one.
    std::string kept;
    if (headers.correlationId == 0)
        KeepTexts(headers, kept);
    std::string body = std::move(packet.Body());
    headers.body = body;
    const OwnedContact sender = SenderOf(session, headers);
    headers.sender = sender.Get();
    if (sender) {
        if (headers.correlationId != 0)
            session.Incoming().Continue(headers.sender, headers.correlationId, body.data(),
                                        static_cast<int32_t>(body.size()), headers.last);
        else if (!AlreadyTaken(session, headers))
            StartMessage(session, headers);
    }
    packet.Body() = std::move(body);
    return 1;
}

void InstallMessageCommands(Session& session)
{
    // The bridge manager maps "BRIDGE MESG" to the same handler.
    session.SetCommandHandler("MESG", &OnMesg);
}
