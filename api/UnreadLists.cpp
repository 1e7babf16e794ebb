#include "UnreadLists.h"

#include "MessageObject.h"

#include <api/Names.h>
#include <api/Events.h>
#include <api/Messages.h>

UnreadLists::~UnreadLists()
{
    // Quietly: the state is going, nobody is left to read the total.
    for (Lists* lists : { &m_groups, &m_contacts }) {
        Lists doomed;
        doomed.swap(*lists);
    }
}

void UnreadLists::Add(HandleBlock* message)
{
    auto* object = ObjectOf<MessageObject>(message);
    if (!object)
        return;
    OwnedMessage held(AddReference(message));
    HandleBlock* key = object->IsGroup() ? object->Target() : object->Sender();
    ListsOf(object->IsGroup())[key].push_back(std::move(held));
    ++m_total;
    PublishTotal();
}

int32_t UnreadLists::Count(HandleBlock* key, bool isGroup) const
{
    const Lists& lists = ListsOf(isGroup);
    auto it = lists.find(key);
    return it == lists.end() ? 0 : static_cast<int32_t>(it->second.size());
}

uint32_t UnreadLists::WriteKeys(bool groups, HandleBlock** out, uint32_t room) const
{
    uint32_t written = 0;
    for (const auto& [key, messages] : ListsOf(groups)) {
        if (written >= room)
            break;
        if (messages.empty())
            continue;
        if (out)
            out[written] = key;
        ++written;
    }
    return written;
}

uint32_t UnreadLists::TakeMessages(HandleBlock* key, bool isGroup, HandleBlock** out, uint32_t room, bool remove)
{
    auto it = ListsOf(isGroup).find(key);
    if (it == ListsOf(isGroup).end())
        return 0;
    if (!out)
        room = 0;
    // Marking read notifies subscribers, who may change the lists: work on a held snapshot.
    std::vector<OwnedMessage> taken;
    for (const OwnedMessage& message : it->second) {
        if (taken.size() >= room)
            break;
        taken.emplace_back(AddReference(message.Get()));
    }
    MessageData read {};
    read.size = sizeof read;
    read.mask = kMessageMaskRead;
    read.read = 1;
    for (size_t i = 0; i < taken.size(); ++i) {
        out[i] = taken[i].Get();
        QV_SetMessageData(taken[i].Get(), &read);
    }
    if (remove) {
        Lists& lists = ListsOf(isGroup);
        auto entry = lists.find(key);
        if (entry != lists.end()) {
            // The list's references go with the entry, those not written as well; the
            // caller's references are the snapshot's.
            std::vector<OwnedMessage> dropped = std::move(entry->second);
            lists.erase(entry);
            m_total -= static_cast<int32_t>(dropped.size());
            PublishTotal();
        }
        for (OwnedMessage& message : taken)
            message.Release();
    }
    return static_cast<uint32_t>(taken.size());
}

void UnreadLists::Prune()
{
    std::vector<OwnedMessage> doomed;
    for (Lists* lists : { &m_groups, &m_contacts }) {
        for (auto& [key, messages] : *lists) {
            for (OwnedMessage& message : messages)
                doomed.push_back(std::move(message));
            messages.clear();
        }
    }
    m_total = 0;
    PublishTotal();
    doomed.clear();
}

void UnreadLists::PublishTotal() const
{
    QV_SetVariantLong(kVariantUnreadCount, m_total);
}
