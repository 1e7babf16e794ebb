// Which conversation the history answers belong to: the private conversation the last query
// asked for (the user's own lines in it are addressed there), and the query still receiving
// answers.
#pragma once

#include <cstdint>

class Request;

class HistoryTracking {
public:
    // A query for a private conversation went out.
    void Asked(uint64_t sourceId) { m_sourceId = sourceId; }
    uint64_t SourceId() const { return m_sourceId; }

    // The query receiving answers, null when none; compared, never called.
    const Request* Current() const { return m_current; }
    void SetCurrent(const Request* request) { m_current = request; }
    // The query goes: nothing may point at it any more.
    void Forget(const Request* request)
    {
        if (m_current == request)
            m_current = nullptr;
    }

private:
    uint64_t m_sourceId { 0 };
    const Request* m_current { nullptr };
};
