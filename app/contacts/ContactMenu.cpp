#include "ContactMenu.h"

#include "AddContactWizard.h"

#include "shell/AdminActionTable.h"

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <string>

namespace {

constexpr int64_t kRootGroup = 0;

void AppendItem(HMENU menu, UINT flags, UINT command, const char* phraseKey)
{
    WideString text = Phrase(phraseKey);
    AppendMenuW(menu, MF_STRING | flags, command, text.c_str());
}

// Items come in groups; a separator goes between two groups, never first.
void BeginGroup(HMENU menu)
{
    if (GetMenuItemCount(menu) > 0)
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

}

ContactMenu::ContactMenu(ContactHandle contact, GroupHandle group)
    : m_group(OwnedGroup::Share(group))
    , m_contact(OwnedContact::Share(contact))
{
    m_contactData = ContactDataOf(m_contact.Get());
    m_serviceData = ServiceDataOf(m_contactData.service);
    if (m_group)
        QV_GetGroupMember(m_group.Get(), m_contact.Get(), &m_memberValue);
}

bool ContactMenu::ServiceHas(const char* pattern) const
{
    if (!m_contactData.service)
        return false;
    return QV_GetFunctionProcAddress(ServiceFunctionName(pattern, m_contactData.service).c_str(), nullptr, nullptr) != 0;
}

OwnedContact ContactMenu::OwnContact() const
{
    return OwnContactOf(m_contactData.service);
}

bool ContactMenu::IsUser() const
{
    const OwnedContact own = OwnContact();
    return own && (own.Get() == m_contact.Get() || QV_GetContactID(own.Get()) == m_contactData.id);
}

int32_t ContactMenu::OwnMemberValue() const
{
    const OwnedContact own = OwnContact();
    if (!own)
        return 0;
    int32_t value = 0;
    QV_GetGroupMember(m_group.Get(), own.Get(), &value);
    return value;
}

HMENU ContactMenu::Build()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    const ContactMenuCommands& commands = ContactMenuCommandIds();
    // The user's own row (a member of a group, the sender of a line): nothing to do to oneself.
    if (IsUser()) {
        AppendItem(menu, 0, commands.properties, "properties");
        return menu;
    }
    if (m_showChat)
        AppendItem(menu, Blocked() ? MF_GRAYED : 0, commands.chat, m_group ? "private chat" : "chat");
    if (m_group) {
        BeginGroup(menu);
        int32_t own = OwnMemberValue();
        bool everyAction = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        for (const AdminAction& action : AdminActions()) {
            UINT flags = MF_STRING;
            if (m_memberValue & static_cast<int32_t>(action.flag))
                flags |= MF_CHECKED;
            if (!everyAction && !QV_IsAdminActionPossible(own, m_memberValue, static_cast<int32_t>(action.flag)))
                flags |= MF_GRAYED;
            WideString label = Utf8ToWide(action.label);
            AppendMenuW(menu, flags, action.commandId, label.c_str());
        }
        const OwnedGroup root(QV_GetGroup(kRootGroup, 1));
        bool known = root && QV_GroupContainsMember(root.Get(), m_contact.Get());
        if (ServiceConnected() && ServiceHas(kServiceAddContact) && !known) {
            BeginGroup(menu);
            AppendItem(menu, 0, commands.add, "add to contacts");
        }
    }
    // Only the user's own service keeps a block list.
    if (!m_serviceData.type) {
        BeginGroup(menu);
        if (Blocked())
            AppendItem(menu, 0, commands.unblock, "unblock contact");
        else
            AppendItem(menu, 0, commands.block, "block contact");
    }
    if (!m_group && m_showDelete) {
        BeginGroup(menu);
        bool possible = ServiceConnected() && ServiceHas(kServiceDeleteContact);
        AppendItem(menu, possible ? 0 : MF_GRAYED, commands.remove, "delete");
    }
    BeginGroup(menu);
    AppendItem(menu, 0, commands.properties, "properties");
    return menu;
}

bool ContactMenu::Execute(UINT command)
{
    const ContactMenuCommands& commands = ContactMenuCommandIds();
    if (command == commands.chat) {
        QV_CallFunction(kFunctionChatContact, m_contact.Get());
    } else if (command == commands.remove) {
        ConfirmDelete();
    } else if (command == commands.add) {
        if (AddContactWizard* wizard = GetAddContactWizard()) {
            wizard->Prefill(m_contactData.service, m_contactData.id, m_contactData.userName);
            wizard->Show();
        }
    } else if (command == commands.block || command == commands.unblock) {
        SetIgnore(command == commands.unblock);
    } else if (command == commands.properties) {
        QV_CallFunction(kFunctionContactProperties, m_contact.Get());
    } else if (const AdminAction* action = AdminActionForCommand(command)) {
        if (!m_group)
            return false;
        auto flag = static_cast<int32_t>(action->flag);
        // A role or state the member has is taken away; a banned member is let back as kicked.
        int32_t sent = flag;
        if (m_memberValue & flag)
            sent = flag == kGroupActionBan ? kGroupActionKick : 0;
        AdminRecord record { m_contact.Get(), m_group.Get(), sent, 0 };
        QV_CallFunction(ServiceFunctionName(kServiceAdminContact, m_contactData.service).c_str(), &record);
    } else {
        return false;
    }
    return true;
}

void ContactMenu::ConfirmDelete()
{
    WideString caption = Phrase("delete contact");
    WideString text = Phrase("contact removal prompt");
    if (MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ContactHandle contact = m_contact.Get();
    QV_CallFunction(ServiceFunctionName(kServiceDeleteContact, m_contactData.service).c_str(), &contact);
}

void ContactMenu::SetIgnore(bool remove)
{
    BlockRecord record {};
    record.contactId = static_cast<uint64_t>(m_contactData.id);
    record.kinds = 1;
    record.remove = remove ? 1 : 0;
    QV_CallFunction(ServiceFunctionName(kServiceSetIgnore, m_contactData.service).c_str(), &record);
}
