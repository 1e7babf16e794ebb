// The named functions of one bridge's service, registered while the bridge exists: the same
// names the user's own service answers for identity, avatar, presence and contacts, and the two
// that only bridges have, delete and account update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Bridge;

class BridgeServiceFunctions {
public:
    explicit BridgeServiceFunctions(Bridge& bridge);
    ~BridgeServiceFunctions();
    BridgeServiceFunctions(const BridgeServiceFunctions&) = delete;
    BridgeServiceFunctions& operator=(const BridgeServiceFunctions&) = delete;

private:
    using Method = intptr_t (BridgeServiceFunctions::*)(void* parameter);
    template <Method method>
    static intptr_t Call(void* context, void* parameter)
    {
        return (static_cast<BridgeServiceFunctions*>(context)->*method)(parameter);
    }
    template <Method method>
    void Add(const char* pattern);

    intptr_t SetIdentity(void* parameter);
    intptr_t SetAvatar(void* parameter);
    intptr_t SetPresenceStatus(void* parameter);
    intptr_t Delete(void* parameter);
    intptr_t Update(void* parameter);
    intptr_t AcceptContact(void* parameter);
    intptr_t AddContact(void* parameter);
    intptr_t GetContactHandle(void* parameter);

    Bridge& m_bridge;
    std::vector<std::string> m_names;
};
