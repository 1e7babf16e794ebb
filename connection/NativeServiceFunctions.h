// The named functions of the user's own service and of the connection as a whole, registered
// while the plug-in runs; their names, contracts and records are in <api/Connection.h>. They
// reach the plug-in's session when it has one; without one they answer "not online".
#pragma once

#include <api/Connection.h>

#include <optional>
#include <string>
#include <vector>

class Session;

// The text with "autotext/parse" expansions applied; a subscriber that writes nothing keeps it.
std::string ExpandAutoText(const char* text);

// The identity last chosen while not online: the sign-in's profile replaces the stored
// outlines, so it is put back over them as the session comes online, which sends it.
struct PendingIdentity {
    bool nicknameGiven { false };
    bool statusGiven { false };
    std::string nickname;
    std::string statusMessage;
};

class NativeServiceFunctions {
public:
    NativeServiceFunctions();
    ~NativeServiceFunctions();
    NativeServiceFunctions(const NativeServiceFunctions&) = delete;
    NativeServiceFunctions& operator=(const NativeServiceFunctions&) = delete;

    // The session the functions work on; null while there is none. The plug-in sets it after
    // making the session and clears it before the session goes.
    void SetSession(Session* session) { m_session = session; }

private:
    intptr_t RequestServerTimeDelta(void* parameter);
    intptr_t ServiceHandleToBridgeId(void* parameter);
    intptr_t RequestMessageHistory(void* parameter);
    intptr_t SendPacket(void* parameter);
    intptr_t GetAvatar(void* parameter);
    intptr_t GetTile(void* parameter);
    intptr_t RequestProfile(void* parameter);
    intptr_t SetIdentity(void* parameter);
    intptr_t SetAvatar(void* parameter);
    intptr_t SetPresenceStatus(void* parameter);
    intptr_t GetMyHandle(void* parameter);
    intptr_t GetContactHandle(void* parameter);
    intptr_t GetBlockedContacts(void* parameter);
    intptr_t SetIgnore(void* parameter);
    intptr_t AcceptContact(void* parameter);
    intptr_t DeleteContact(void* parameter);
    intptr_t AdminContact(void* parameter);
    intptr_t AddContact(void* parameter);
    intptr_t GroupSubscribe(void* parameter);
    intptr_t LeaveGroup(void* parameter);
    intptr_t CreateGroup(void* parameter);
    intptr_t ServiceTypeRegister(void* parameter);

    using Method = intptr_t (NativeServiceFunctions::*)(void* parameter);
    template <Method method>
    static intptr_t Call(void* context, void* parameter)
    {
        return (static_cast<NativeServiceFunctions*>(context)->*method)(parameter);
    }
    template <Method method>
    void Add(const std::string& name);
    bool Online() const;
    static intptr_t OnStateChanged(void* context, void* parameter);

    Session* m_session { nullptr };
    std::vector<std::string> m_names;
    std::optional<PendingIdentity> m_pendingIdentity;
    Subscription* m_stateWatch { nullptr };
};
