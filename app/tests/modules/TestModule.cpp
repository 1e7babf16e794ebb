// Libraries the program tests lay into the program folder. The recorder (and its copy standing in
// for the home-screen plug-in) is a plug-in that appends what the program asks of it to the device
// file \plugins.log, and can end the program as a module does; the others are not plug-ins.
#include <api/Api.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#if defined(TEST_MODULE_RECORDER) || defined(TEST_MODULE_GLIMMET)

namespace {

#if defined(TEST_MODULE_GLIMMET)
constexpr const char* kName = "glimmet";
#else
constexpr const char* kName = "recorder";
#endif

void Record(const std::string& what)
{
    HANDLE file = CreateFileW(u"\\plugins.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    std::string line = std::string(kName) + " " + what + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// What the test asks the plug-in to do when the program reaches a point: "exit" ends it.
bool Asked(const char* variable, const char* action)
{
    const char* value = std::getenv(variable);
    return value && std::string(value) == action;
}

class RecorderPlugin : public Plugin {
public:
    void Start() override
    {
        started = 1;
        Record("start");
        m_subscriptions[0] = QV_EventSubscribe(&RecorderPlugin::OnEvent, kEventUninstall, const_cast<char*>("uninstall"), 0);
        m_subscriptions[1]
            = QV_EventSubscribe(&RecorderPlugin::OnEvent, kEventSystemActivated, const_cast<char*>("activated"), 0);
        if (Asked("TEST_PLUGIN_ON_START", "exit"))
            QV_Exit();
    }
    void Stop() override
    {
        started = 0;
        for (Subscription*& subscription : m_subscriptions) {
            QV_EventUnsubscribe(subscription);
            subscription = nullptr;
        }
        Record("stop");
    }
    const char* Name() override { return kName; }

private:
    static intptr_t OnEvent(void* context, void*)
    {
        std::string what = static_cast<const char*>(context);
        Record(what);
        if (what == "activated" && Asked("TEST_PLUGIN_ON_ACTIVATED", "exit"))
            QV_Exit();
        return 0;
    }

    Subscription* m_subscriptions[2] { nullptr, nullptr };
};

// A static object: the program frees the home-screen plug-in's library after uninstalling.
RecorderPlugin g_plugin;

}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t version, Plugin** plugin, void*)
{
    *plugin = nullptr;
    if (version != kPluginInterfaceVersion)
        return 0;
    *plugin = &g_plugin;
    return 1;
}

#elif defined(TEST_MODULE_REFUSING)

// Refuses every interface version, as a plug-in built for another program would.
extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(int32_t, Plugin** plugin, void*)
{
    *plugin = nullptr;
    return 0;
}

#else

// A library that is no plug-in at all.
extern "C" __attribute__((visibility("default"))) int32_t NotAPlugin()
{
    return 7;
}

#endif
