// A plug-in library driven the way the program drives it: its object loaded for the interface
// version, its module handle written in, added to the list and started; unloaded at the end.
#pragma once

#include <api/Api.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace pluginloading {

inline Plugin* LoadAndStart(HMODULE module)
{
    auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(module, u"PluginLoad"));
    EXPECT_NE(load, nullptr);
    if (!load)
        return nullptr;
    Plugin* plugin = nullptr;
    EXPECT_EQ(load(kPluginInterfaceVersion, &plugin, nullptr), 1);
    if (plugin) {
        plugin->module = module;
        QV_PluginAdd(plugin);
        QV_PluginStartAll();
        EXPECT_EQ(plugin->started, 1);
    }
    return plugin;
}

// Another interface version gets nothing; this one gets an object with an empty name.
inline void ExpectLoadsOnlyForItsInterfaceVersion(HMODULE module)
{
    auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(module, u"PluginLoad"));
    ASSERT_NE(load, nullptr);
    Plugin* plugin = reinterpret_cast<Plugin*>(1);
    EXPECT_EQ(load(kPluginInterfaceVersion - 1, &plugin, nullptr), 0);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(load(kPluginInterfaceVersion, &plugin, nullptr), 1);
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->Name(), "");
}

// Stops every plug-in and deletes the module's object.
inline void StopAndUnload(HMODULE module)
{
    QV_PluginStopAll();
    if (!module)
        return;
    if (auto unload = reinterpret_cast<PluginUnloadProc>(GetProcAddressW(module, u"PluginUnload")))
        unload();
}

}
