// The incoming messages whose last piece has not arrived yet. Each entry holds a reference of its
// own; later pieces find their message by its id together with its sender.
#pragma once

#include <api/OwnedHandle.h>

#include <tsl/robin_map.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IncomingMessages {
public:
    // A hostile server must not grow memory without bound: a message longer than this, or one
    // started while this many are unfinished, is marked failed and dropped.
    static constexpr size_t kMaxMessageLength = 16 * 1024 * 1024;
    static constexpr size_t kMaxUnfinished = 256;
    // Nor by leaving messages unfinished: what they hold together (each its body, or the room
    // the total length it announces reserves) stays within this, the oldest failed first. One
    // message of the longest allowed always fits.
    static constexpr size_t kMaxUnfinishedBytes = 2 * kMaxMessageLength;

    IncomingMessages() = default;
    IncomingMessages(const IncomingMessages&) = delete;
    IncomingMessages& operator=(const IncomingMessages&) = delete;

    void Add(OwnedMessage message);
    // Appends a later piece to the message of that sender and id; "last" completes it, raises
    // "messages.new.complete" and drops it from the set. Returns false when no message matches
    // (the piece is dropped). A piece that would take the message past the longest allowed
    // fails it instead.
    bool Continue(ContactHandle sender, int64_t correlationId, const void* bytes, int32_t length, bool last);
    // Marks the first unfinished message of the sender (to that target, or to any target when
    // target is null) failed and drops it. Returns false when none matches.
    bool Abort(ContactHandle sender, HandleBlock* target);
    // True when an unfinished message of the sender carries the id: a repeated first piece.
    bool Contains(ContactHandle sender, int64_t id) const;
    // Messages already taken whole: a first piece the server sends again (after a reconnect)
    // must not become a second message. Kept across sessions, a bounded number. A message that
    // failed unfinished is not kept, so that it can still arrive whole.
    void Remember(ContactHandle sender, int64_t id);
    bool Remembers(ContactHandle sender, int64_t id) const;
    // The session ended: every unfinished message is marked failed and dropped.
    void FailAll();
    void Clear();
    size_t Count() const { return m_messages.size(); }
    // What the unfinished messages hold together, as the bound counts it.
    size_t HeldBytes() const { return m_heldBytes; }

private:
    static constexpr size_t kRememberedIds = 1024;

    struct Unfinished {
        OwnedMessage message;
        // What it holds, as last counted.
        size_t held { 0 };
        MessageHandle Get() const { return message.Get(); }
    };
    // Takes the message at that place out of the set, its bytes with it.
    OwnedMessage TakeOut(size_t index);
    // Fails the oldest unfinished messages until what they hold is within the bound.
    void FailOldestBeyondBound();

    using Taken = std::pair<ContactHandle, int64_t>;
    struct TakenHash {
        size_t operator()(const Taken& taken) const
        {
            return std::hash<const void*>()(taken.first) ^ std::hash<int64_t>()(taken.second) * 0x9E3779B97F4A7C15ull;
        }
    };

    // In the order they started.
    std::vector<Unfinished> m_messages;
    size_t m_heldBytes { 0 };
    // In the order they were taken, the oldest going first; and how often each is in there, so
    // that a first piece is checked without a walk through them all. Every message is looked up,
    // added and dropped here: the counts lie in the table itself, no node of their own to fetch.
    std::deque<Taken> m_remembered;
    tsl::robin_map<Taken, uint32_t, TakenHash, std::equal_to<Taken>, std::allocator<std::pair<Taken, uint32_t>>,
                   false, tsl::rh::prime_growth_policy>
        m_rememberedCounts;
};
