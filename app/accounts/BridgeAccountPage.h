// The only page of a bridged service that is not in effect: the account the server uses on the
// other network (user name, password and, for the networks that need them, server and port).
// Changes go to the server through the bridge's update.
#pragma once

#include <api/OwnedHandle.h>
#include <api/Types.h>
#include <toolkit/EditControl.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/ScrollingLabel.h>

#include <memory>

class BridgeAccountPage : public ScrollPanelPage {
public:
    enum Field : size_t { Username, Password, Server, Port, FieldCount };

    BridgeAccountPage(TabbedForm* host, ServiceHandle service);
    ~BridgeAccountPage() override;

    void Show() override;
    void Apply() override;
    void Fill() override;
    int Validate() override;
    const char* GetTitleKey() override { return "login"; }
    const char* GetHeadingKey() override { return "account details"; }

    EditControl& UsernameEdit() { return *m_edits[Username]; }
    EditControl& PasswordEdit() { return *m_edits[Password]; }
    EditControl& ServerEdit() { return *m_edits[Server]; }
    EditControl& PortEdit() { return *m_edits[Port]; }
    bool UsesServer() const { return m_usesServer; }
    bool UsesPort() const { return m_usesPort; }

private:
    OwnedService m_service;
    bool m_usesServer { false };
    bool m_usesPort { false };
    std::unique_ptr<ScrollingLabel> m_labels[FieldCount];
    std::unique_ptr<EditControl> m_edits[FieldCount];
};
