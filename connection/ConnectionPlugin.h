// The plug-in object of connection.dll: Start creates the session and its companions, Stop
// destroys them in the reverse order.
#pragma once

#include <api/Library.h>

class PluginDeletion {
public:
    virtual ~PluginDeletion() = default;
};

class ConnectionPlugin final : public Plugin, public PluginDeletion {
public:
    static ConnectionPlugin* Get();
    static ConnectionPlugin* Existing();

    void Start() override;
    void Stop() override;
    const char* Name() override { return ""; }

    ~ConnectionPlugin() override;

private:
    ConnectionPlugin();
};
