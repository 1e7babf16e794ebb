// Contact requests nobody has answered yet: the asking contact's id and the text sent with it.
// They last for one session.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class ContactRequests {
public:
    // A later request of the same contact replaces the earlier one.
    void Keep(uint64_t id, std::string text) { m_requests[id] = std::move(text); }
    std::optional<std::string> Text(uint64_t id) const
    {
        auto it = m_requests.find(id);
        return it == m_requests.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The request was answered.
    void Forget(uint64_t id) { m_requests.erase(id); }
    size_t Count() const { return m_requests.size(); }
    void Clear() { m_requests.clear(); }

private:
    std::map<uint64_t, std::string> m_requests;
};
