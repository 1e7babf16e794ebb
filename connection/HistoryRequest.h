// "MESG HIST": every answer reaches the caller's callback; code 0 means messages follow, so the
// request keeps waiting and is the session's current history request until another code ends it.
#pragma once

#include "Request.h"

class HistoryRequest : public Request {
public:
    // Records the packet's "Source-Id" as the session's history source for a private history.
    HistoryRequest(const Packet& packet, RequestCallback callback, void* userData);
    ~HistoryRequest() override;
    bool OnResult(int64_t code, const char* text) override;

private:
    RequestCallback m_callback { nullptr };
    void* m_userData { nullptr };
};
