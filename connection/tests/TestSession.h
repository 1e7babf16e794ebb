// A session of the test process, made and destroyed as the plug-in's start and stop make them,
// on a server list of its own that names no reachable server.
#pragma once

#include "ServerList.h"
#include "Session.h"

#include <memory>

class TestSession {
public:
    ~TestSession() { Stop(); }

    Session& Start()
    {
        m_session = std::make_unique<Session>(m_servers);
        return *m_session;
    }
    void Stop() { m_session.reset(); }
    Session& Get() const { return *m_session; }

private:
    ServerList m_servers { ServerList::Build("127.0.0.1:9", "") };
    std::unique_ptr<Session> m_session;
};
