#include "AdminActionTable.h"

#include <api/Library.h>
#include <api/Phrases.h>

namespace {

// The contact menu's eleven command identifiers are the process's first calls into the api
// library, which makes its state; the five administrator actions take the first five.
struct StartupCommands {
    AdminActionTable admin;
    ContactMenuCommands menu;

    StartupCommands()
    {
        uint32_t ids[11];
        for (uint32_t& id : ids)
            id = static_cast<uint32_t>(QV_GetLUID());
        const struct {
            uint32_t flag;
            const char* key;
        } actions[] = { { 1, "admin" }, { 2, "mod" }, { 8, "silence" }, { 16, "kick" }, { 4, "ban" } };
        for (size_t i = 0; i < admin.size(); ++i)
            admin[i] = { actions[i].flag, QV_GetPhrase(actions[i].key), ids[i] };
        menu = { ids[5], ids[6], ids[7], ids[8], ids[9], ids[10] };
    }
};

const StartupCommands g_commands;

}

const AdminActionTable& AdminActions()
{
    return g_commands.admin;
}

const AdminAction* AdminActionForCommand(uint32_t commandId)
{
    for (const AdminAction& action : g_commands.admin)
        if (action.commandId == commandId)
            return &action;
    return nullptr;
}

const ContactMenuCommands& ContactMenuCommandIds()
{
    return g_commands.menu;
}
