#include "MessageObject.h"

#include "StoreText.h"

#include <cstring>

MessageObject::MessageObject(int32_t seconds, int32_t microseconds)
    : m_timeSeconds(seconds)
    , m_timeMicroseconds(microseconds)
    , m_correctedSeconds(seconds)
    , m_correctedMicroseconds(microseconds)
{
}

void MessageObject::Set(const MessageData& record, HandleBlock* self)
{
    const uint32_t mask = record.mask;
    if (mask & kMessageMaskId)
        m_id = record.id;
    if (mask & kMessageMaskSender)
        m_sender.Reset(AddReference(record.sender));
    if (mask & kMessageMaskIsGroup)
        m_isGroup = record.isGroup;
    if (mask & kMessageMaskTarget) {
        // The record's own is-group byte says what kind of handle the target is.
        m_targetContact.Reset();
        m_targetGroup.Reset();
        if (record.isGroup)
            m_targetGroup.Reset(AddReference(record.target));
        else
            m_targetContact.Reset(AddReference(record.target));
    }
    if (mask & kMessageMaskRead)
        m_read = record.read;
    if (mask & kMessageMaskContentType)
        m_contentType = TextOf(record.contentType);
    if (mask & kMessageMaskAdvertUrl)
        m_advertUrl = TextOf(record.advertUrl);
    if (mask & kMessageMaskCaption)
        m_caption = TextOf(record.caption);
    if (mask & kMessageMaskOrigin)
        m_origin = record.origin;
    if (mask & kMessageMaskTotalLength)
        m_totalLength = record.totalLength;
    if (mask & kMessageMaskTotalLength2)
        m_totalLength = record.totalLength2;
    if (mask & kMessageMaskBody) {
        const char* body = static_cast<const char*>(record.body);
        if (!body)
            m_body.clear();
        else {
            // Room for the whole message at once, so its later pieces do not move the first.
            const bool whole = (mask & kMessageMaskComplete) ? record.complete != 0 : m_complete != 0;
            if (!whole)
                ReserveTotalLength();
            if (record.bodyLength < 0)
                m_body.assign(body);
            else
                m_body.assign(body, static_cast<size_t>(record.bodyLength));
        }
    }
    if (mask & kMessageMaskCorrectedTime) {
        m_correctedSeconds = record.correctedSeconds;
        m_correctedMicroseconds = record.correctedMicroseconds;
    }
    if (mask & kMessageMaskTime) {
        m_timeSeconds = record.timeSeconds;
        m_timeMicroseconds = record.timeMicroseconds;
    }
    if (mask & kMessageMaskComplete)
        m_complete = record.complete;
    if (mask & kMessageMaskFailed)
        m_failed = record.failed;
    m_notifier.Raise(self);
}

void MessageObject::Get(MessageData& record) const
{
    record.id = m_id;
    record.sender = m_sender.Get();
    record.target = Target();
    record.isGroup = m_isGroup;
    record.complete = m_complete;
    record.failed = m_failed;
    record.read = m_read;
    record.contentType = m_contentType.c_str();
    record.advertUrl = m_advertUrl.c_str();
    record.caption = m_caption.c_str();
    record.body = m_body.c_str();
    record.bodyLength = static_cast<int32_t>(m_body.size());
    record.origin = m_origin;
    record.timeSeconds = m_timeSeconds;
    record.timeMicroseconds = m_timeMicroseconds;
    record.correctedSeconds = m_correctedSeconds;
    record.correctedMicroseconds = m_correctedMicroseconds;
    record.totalLength = m_totalLength;
    record.totalLength2 = m_totalLength;
}

void MessageObject::ReserveTotalLength()
{
    // The total length comes from the wire: trust it for a reservation only within bounds.
    if (m_origin != 0 && m_totalLength > 0 && m_totalLength <= MaxReserve
        && m_body.capacity() < static_cast<size_t>(m_totalLength))
        m_body.reserve(static_cast<size_t>(m_totalLength));
}

bool MessageObject::Continue(const void* bytes, int32_t length, uint8_t complete)
{
    bool appends = length > 0 && bytes;
    if (!appends && !complete)
        return false;
    if (appends) {
        ReserveTotalLength();
        m_body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    if (complete)
        m_complete = complete;
    return true;
}
