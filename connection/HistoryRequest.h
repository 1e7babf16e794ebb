// "MESG HIST": every answer reaches the caller's callback; code 0 means messages follow, so the
// request keeps waiting and is the session's current history request until another code ends it.
#pragma once

#include "Request.h"

class HistoryTracking;

class HistoryRequest : public Request {
public:
    // Records the packet's "Source-Id" as the history source for a private history. The tracking
    // outlives the request.
    HistoryRequest(const Packet& packet, RequestCallback callback, void* userData, HistoryTracking& tracking);
    ~HistoryRequest() override;
    bool OnResult(int64_t code, const char* text) override;

private:
    HistoryTracking& m_tracking;
    RequestCallback m_callback { nullptr };
    void* m_userData { nullptr };
};
