// The asker's side of a request whose answer comes back through a plug-in later: by then the
// window or wizard that asked may be gone, and another made in its place, perhaps at the same
// address. The asker owns a token; each request carries a context the token issues (a number never
// used again, not the asker's address), and an answer reaches its asker only while that request is
// the token's pending one. The token cancels it when the asker goes.
// Answers come on the thread that asked, the user-interface thread, as the askers do.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

template <class Asker>
class RequestToken {
public:
    explicit RequestToken(Asker& asker) : m_asker(&asker) { }
    RequestToken(const RequestToken&) = delete;
    RequestToken& operator=(const RequestToken&) = delete;
    ~RequestToken() { Cancel(); }

    // The context of a new request; an earlier one pending is forgotten.
    void* Issue()
    {
        Cancel();
        m_id = ++LastId();
        Waiting().emplace(m_id, m_asker);
        return Context();
    }
    // Forgets the pending request: its answers find nobody.
    void Cancel()
    {
        if (m_id != 0)
            Waiting().erase(std::exchange(m_id, 0));
    }
    bool Pending() const { return m_id != 0; }
    // The pending request's context, null when none.
    void* Context() const { return reinterpret_cast<void*>(m_id); }
    bool IsPending(const void* context) const { return m_id != 0 && reinterpret_cast<uintptr_t>(context) == m_id; }

    // The asker whose pending request the context names; null once it was answered for good,
    // replaced or cancelled, or its asker has gone.
    static Asker* Find(const void* context)
    {
        auto found = Waiting().find(reinterpret_cast<uintptr_t>(context));
        return found == Waiting().end() ? nullptr : found->second;
    }

private:
    // Never destroyed: an asker may outlive the program's static objects.
    static std::unordered_map<uintptr_t, Asker*>& Waiting()
    {
        static auto* waiting = new std::unordered_map<uintptr_t, Asker*>();
        return *waiting;
    }
    static uintptr_t& LastId()
    {
        static uintptr_t last = 0;
        return last;
    }

    Asker* m_asker;
    uintptr_t m_id { 0 };
};
