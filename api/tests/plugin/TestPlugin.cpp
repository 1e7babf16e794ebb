// A plug-in built apart from the library, as the real ones are: it meets the host only through
// the library's exports, its entry points and the plug-in object.
#include <api/Api.h>

#include <cstring>
#include <string>

namespace {

// The plug-in's own deletion path, a second base after the plug-in object's fields.
class PluginDeletion {
public:
    virtual ~PluginDeletion() = default;
};

class TestPlugin final : public Plugin, public PluginDeletion {
public:
    void Start() override
    {
        QV_RegisterFunction("TestPlugin/Reverse", &TestPlugin::Reverse, this);
        QV_RegisterFunction("TestPlugin/TakeDataMap", &TestPlugin::TakeDataMap, this);
        QV_RegisterFunction("TestPlugin/CreateContact", &TestPlugin::CreateContact, this);
        m_ping = QV_EventSubscribe(&TestPlugin::OnPing, "test/ping", this, 0);
        m_watch = QV_VariantSubscribe(&TestPlugin::OnWatched, "test/watched", this);
        started = 1;
        QV_EventRaise("test/plugin/started", this);
    }

    void Stop() override
    {
        QV_UnregisterFunction("TestPlugin/Reverse");
        QV_UnregisterFunction("TestPlugin/TakeDataMap");
        QV_UnregisterFunction("TestPlugin/CreateContact");
        QV_ReleaseDataMap(m_heldMap);
        m_heldMap = nullptr;
        QV_EventUnsubscribe(m_ping);
        QV_VariantUnsubscribe(m_watch);
        m_ping = nullptr;
        m_watch = nullptr;
        started = 0;
    }

    const char* Name() override { return ""; }

    ~TestPlugin() override
    {
        if (started == 1)
            Stop();
    }

private:
    // Reverses the text the caller passes in place; returns its length.
    static intptr_t Reverse(void*, void* parameter)
    {
        auto* text = static_cast<char*>(parameter);
        size_t n = std::strlen(text);
        for (size_t i = 0; i < n / 2; ++i)
            std::swap(text[i], text[n - 1 - i]);
        return static_cast<intptr_t>(n);
    }

    // Keeps its own reference to the caller's data map until it stops, and marks the map.
    static intptr_t TakeDataMap(void* context, void* parameter)
    {
        auto* self = static_cast<TestPlugin*>(context);
        QV_ReleaseDataMap(self->m_heldMap);
        self->m_heldMap = QV_DuplicateDataMapHandle(static_cast<DataMapHandle>(parameter));
        QV_SetDataMapString(self->m_heldMap, "seen-by", "testplugin");
        return 1;
    }

    // Creates a contact of the primary service with the given nickname; the caller owns it.
    static intptr_t CreateContact(void*, void* parameter)
    {
        ServiceHandle service = QV_GetPrimaryService();
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskId | kContactMaskService | kContactMaskNickname;
        record.service = service;
        record.id = 4242;
        record.nickname = static_cast<const char*>(parameter);
        ContactHandle contact = QV_CreateContact(&record);
        QV_ReleaseService(service);
        return reinterpret_cast<intptr_t>(contact);
    }

    // Answers a ping with a pong whose parameter is the ping's, and counts pings in a variant.
    static intptr_t OnPing(void* context, void* parameter)
    {
        auto* self = static_cast<TestPlugin*>(context);
        QV_SetVariantLong("test/plugin/pings", ++self->m_pings);
        QV_EventRaise("test/pong", parameter);
        return 0;
    }

    // Mirrors the watched variant's text into one of its own, upper-cased.
    static intptr_t OnWatched(void*, void*)
    {
        int32_t n = QV_GetVariantString("test/watched", nullptr);
        std::string text(static_cast<size_t>(n) + 1, '\0');
        QV_GetVariantString("test/watched", text.data());
        text.resize(static_cast<size_t>(n));
        for (char& c : text) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        QV_SetVariantString("test/plugin/mirror", text.c_str());
        return 0;
    }

    DataMapHandle m_heldMap { nullptr };
    Subscription* m_ping { nullptr };
    Subscription* m_watch { nullptr };
    int32_t m_pings { 0 };
};

TestPlugin* s_plugin = nullptr;

}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    if (!s_plugin)
        s_plugin = new TestPlugin;
    *plugin = s_plugin;
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginUnload()
{
    delete s_plugin;
    s_plugin = nullptr;
    return 0;
}
