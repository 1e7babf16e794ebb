// The group administrator actions the contact menu offers, in the order it lists them. The flags
// are the server's; "ban" is 4 and still comes last.
#pragma once

#include <array>
#include <cstdint>

struct AdminAction {
    uint32_t flag { 0 };
    const char* label { nullptr }; // translated, owned by the phrase table
    uint32_t commandId { 0 };
};

using AdminActionTable = std::array<AdminAction, 5>;

const AdminActionTable& AdminActions();
// The action of a menu command, or null.
const AdminAction* AdminActionForCommand(uint32_t commandId);

// The command identifiers of the contact menu's other items.
struct ContactMenuCommands {
    uint32_t chat { 0 };
    uint32_t add { 0 };
    uint32_t block { 0 };
    uint32_t unblock { 0 };
    uint32_t remove { 0 };
    uint32_t properties { 0 };
};

const ContactMenuCommands& ContactMenuCommandIds();
