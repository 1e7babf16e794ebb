// A plug-in built apart from the library, loaded the way the program loads its plug-ins, and the
// traffic between them through the library: events, variants, named functions and store objects.
#include <api/Api.h>

#include <DeviceTest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class PluginHost : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        // The plug-in goes into this test's own device, where a program would find it.
        std::filesystem::create_directories(root + "/Plugins");
        std::filesystem::copy_file(YARVO_TEST_PLUGIN, root + "/Plugins/testplugin.dll");
        module = LoadLibraryW(u"\\Plugins\\testplugin.dll");
        ASSERT_NE(module, nullptr);
        auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(module, u"PluginLoad"));
        ASSERT_NE(load, nullptr);
        ASSERT_EQ(load(kPluginInterfaceVersion, &plugin, nullptr), 1);
        ASSERT_NE(plugin, nullptr);
        plugin->module = module;
        QV_PluginAdd(plugin);
    }

    void TearDown() override
    {
        QV_PluginStopAll();
        if (module) {
            if (auto unload = reinterpret_cast<PluginUnloadProc>(GetProcAddressW(module, u"PluginUnload")))
                unload();
        }
        QV_API_Cleanup();
        if (module)
            FreeLibrary(module);
    }

    HMODULE module { nullptr };
    Plugin* plugin { nullptr };
};

intptr_t Record(void* context, void* parameter)
{
    static_cast<std::vector<void*>*>(context)->push_back(parameter);
    return 0;
}

TEST_F(PluginHost, LoadRefusesOtherInterfaceVersions)
{
    auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(module, u"PluginLoad"));
    for (int32_t version : { 4, 6 }) {
        Plugin* other = plugin;
        EXPECT_EQ(load(version, &other, nullptr), 0);
        EXPECT_EQ(other, nullptr);
    }
    Plugin* again = nullptr;
    EXPECT_EQ(load(kPluginInterfaceVersion, &again, nullptr), 1);
    EXPECT_EQ(again, plugin);
}

TEST_F(PluginHost, StartedPluginAnswersEventsVariantsAndNamedFunctions)
{
    std::vector<void*> started;
    Subscription* onStart = QV_EventSubscribe(&Record, "test/plugin/started", &started, 0);
    QV_PluginStartAll();
    EXPECT_EQ(plugin->started, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], plugin);

    // An event raised here reaches the plug-in, whose answer comes back as another event.
    std::vector<void*> pongs;
    Subscription* onPong = QV_EventSubscribe(&Record, "test/pong", &pongs, 0);
    int token = 0;
    EXPECT_EQ(QV_EventRaise("test/ping", &token), 1);
    EXPECT_EQ(QV_EventRaise("test/ping", &token), 1);
    EXPECT_EQ(pongs, (std::vector<void*> { &token, &token }));
    EXPECT_EQ(QV_GetVariantLong("test/plugin/pings"), 2);

    // A variant set here is seen by the plug-in's subscription.
    QV_SetVariantString("test/watched", "hello");
    char mirror[16] = {};
    ASSERT_EQ(QV_GetVariantString("test/plugin/mirror", mirror), 5);
    EXPECT_STREQ(mirror, "HELLO");

    // A named function the plug-in registered.
    char text[] = "abc";
    EXPECT_EQ(QV_CallFunction("TestPlugin/Reverse", text), 3);
    EXPECT_STREQ(text, "cba");

    // Stopping unregisters and unsubscribes.
    QV_PluginStopAll();
    EXPECT_EQ(plugin->started, 0);
    EXPECT_EQ(QV_GetFunctionProcAddress("TestPlugin/Reverse", nullptr, nullptr), 0);
    EXPECT_EQ(QV_EventRaise("test/ping", &token), 0);
    QV_EventUnsubscribe(onStart);
    QV_EventUnsubscribe(onPong);
}

TEST_F(PluginHost, StoreObjectsCrossTheBoundaryWithExactReferences)
{
    QV_PluginStartAll();
    // The plug-in keeps its own reference to a map made here, and gives it back when it stops.
    DataMapHandle map = QV_CreateDataMap();
    QV_SetDataMapString(map, "status", "online");
    EXPECT_EQ(QV_CallFunction("TestPlugin/TakeDataMap", map), 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(map), 2);
    EXPECT_STREQ(QV_GetDataMapString(map, "seen-by"), "testplugin");
    QV_PluginStopAll();
    EXPECT_EQ(QV_GetHandleReferenceCount(map), 1);
    QV_ReleaseDataMap(map);
}

TEST_F(PluginHost, ContactMadeByThePluginBelongsToTheCaller)
{
    QV_PluginStartAll();
    auto contact = reinterpret_cast<ContactHandle>(QV_CallFunction("TestPlugin/CreateContact", const_cast<char*>("Ann")));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(QV_GetHandleReferenceCount(contact), 1);
    ContactData record {};
    record.size = sizeof record;
    QV_GetContactData(contact, &record);
    EXPECT_STREQ(record.nickname, "Ann");
    EXPECT_EQ(record.id, 4242);
    ServiceHandle primary = QV_GetPrimaryService();
    EXPECT_EQ(record.service, primary);
    QV_ReleaseService(primary);
    QV_ReleaseContact(contact);
}

}

