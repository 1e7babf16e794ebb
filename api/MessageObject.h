#pragma once

#include "HeldHandle.h"
#include "LazyNotifier.h"

#include <api/Messages.h>

#include <string>

// One chat message, incoming or outgoing. Every set is told to subscribers with its handle.
class MessageObject {
public:
    MessageObject(int32_t seconds, int32_t microseconds);

    void Set(const MessageData& record, HandleBlock* self);
    void Get(MessageData& record) const;
    // Appends a piece of the body; returns false when nothing happened (no notification due).
    bool Continue(const void* bytes, int32_t length, uint8_t complete);

    int64_t Id() const { return m_id; }
    bool IsGroup() const { return m_isGroup != 0; }
    HandleBlock* Sender() const { return m_sender.Get(); }
    HandleBlock* Target() const { return m_targetGroup ? m_targetGroup.Get() : m_targetContact.Get(); }
    Observable& Notifier() { return m_notifier.Get(); }
    // Tells the subscribers, if any, of a change made outside Set.
    void Notify(HandleBlock* self) { m_notifier.Raise(self); }

    // The most a declared total length may reserve ahead; a larger claim from the wire is only
    // a hint and the body grows as its pieces arrive.
    static constexpr int32_t MaxReserve = 8 * 1024 * 1024;

private:
    void ReserveTotalLength();

    // Declared first so that it goes last: the handles are given back before subscribers are detached.
    LazyNotifier m_notifier;
    int64_t m_id { 0 };
    OwnedContact m_sender;
    // The target is held as the kind it was given as, so it is released as that kind even if the
    // is-group flag changes later.
    OwnedContact m_targetContact;
    OwnedGroup m_targetGroup;
    uint8_t m_isGroup { 0 };
    std::string m_contentType;
    std::string m_advertUrl;
    std::string m_caption;
    uint8_t m_complete { 0 };
    std::string m_body;
    int32_t m_origin { 0 };
    uint8_t m_failed { 0 };
    int32_t m_totalLength { 0 };
    uint8_t m_read { 0 };
    int32_t m_timeSeconds { 0 };
    int32_t m_timeMicroseconds { 0 };
    int32_t m_correctedSeconds { 0 };
    int32_t m_correctedMicroseconds { 0 };
};
