// Finding a contact by id among 10,000 and reading its record, as the messaging plug-in does for
// every presence and message packet: its contact directory over the store's handles, beside a
// plain std::unordered_map of records. A walk of the contact list's members shows what the
// directory saves.
#include "ContactDirectory.h"

#include <api/Api.h>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kContacts = 10000;

int64_t IdOf(int i)
{
    return 1000003LL * i + 17;
}

struct Store {
    ServiceHandle own { QV_GetPrimaryService() };
    std::unique_ptr<ContactDirectory> directory { std::make_unique<ContactDirectory>(own) };
    GroupHandle list { QV_GetGroup(0, 1) };

    Store()
    {
        for (int i = 0; i < kContacts; ++i) {
            std::string nickname = "contact " + std::to_string(i);
            OwnedContact contact = directory->ForId(uint64_t(IdOf(i)));
            ContactData record {};
            record.mask = kContactMaskNickname;
            record.nickname = nickname.c_str();
            QV_SetContactData(contact.Get(), &record, 1);
            QV_AddGroupMember(list, contact.Get());
        }
    }
    ~Store()
    {
        QV_ReleaseGroup(list);
        directory.reset();
        QV_ReleaseService(own);
        QV_API_Cleanup();
    }
};

void BM_ContactLookupById(benchmark::State& state)
{
    Store store;
    int i = 0;
    for (auto _ : state) {
        OwnedContact contact = store.directory->Find(uint64_t(IdOf(i)));
        ContactData record {};
        QV_GetContactData(contact.Get(), &record);
        benchmark::DoNotOptimize(record.nickname);
        i = (i + 7919) % kContacts;
    }
}
BENCHMARK(BM_ContactLookupById);

void BM_ContactLookupByMemberWalk(benchmark::State& state)
{
    Store store;
    std::vector<ContactHandle> members(kContacts);
    int i = 0;
    for (auto _ : state) {
        uint32_t count = kContacts;
        QV_GetGroupMembers(store.list, members.data(), nullptr, &count);
        int64_t wanted = IdOf(i);
        ContactHandle found = nullptr;
        for (uint32_t m = 0; m < count && !found; ++m) {
            if (QV_GetContactID(members[m]) == wanted)
                found = members[m];
        }
        benchmark::DoNotOptimize(found);
        i = (i + 7919) % kContacts;
    }
}
BENCHMARK(BM_ContactLookupByMemberWalk);

struct PlainContact {
    int64_t id;
    std::string nickname;
};

void BM_ReferenceUnorderedMap(benchmark::State& state)
{
    std::unordered_map<int64_t, PlainContact> byId;
    for (int i = 0; i < kContacts; ++i)
        byId.emplace(IdOf(i), PlainContact { IdOf(i), "contact " + std::to_string(i) });
    int i = 0;
    for (auto _ : state) {
        auto it = byId.find(IdOf(i));
        benchmark::DoNotOptimize(it->second.nickname.c_str());
        i = (i + 7919) % kContacts;
    }
}
BENCHMARK(BM_ReferenceUnorderedMap);

// The reference above holds a nickname beside each id and reads it; the store keeps a record of
// every field per contact, allocated on its own, and the lookup reads all of them. This one does
// the same in a plain map, to tell the price of the record from the price of the store.
struct FullContact {
    int64_t id { 0 };
    std::string customNickname, userName, nickname, statusMessage;
    int32_t onlineStatus { 0 }, deviceType { 0 }, reservedValue { -1 }, privileges { 0 }, blocked { 0 }, iconId { 0 };
    uint8_t avatarCached { 0 };
    std::array<char, 33> key {};
};

void BM_ReferenceUnorderedMapOfFullRecords(benchmark::State& state)
{
    std::unordered_map<int64_t, std::unique_ptr<FullContact>> byId;
    for (int i = 0; i < kContacts; ++i) {
        auto contact = std::make_unique<FullContact>();
        contact->id = IdOf(i);
        contact->nickname = "contact " + std::to_string(i);
        byId.emplace(IdOf(i), std::move(contact));
    }
    int i = 0;
    for (auto _ : state) {
        const FullContact& c = *byId.find(IdOf(i))->second;
        ContactData record {};
        record.id = c.id;
        record.customNickname = c.customNickname.c_str();
        record.userName = c.userName.c_str();
        record.nickname = c.nickname.c_str();
        record.statusMessage = c.statusMessage.c_str();
        record.key = c.key.data();
        record.onlineStatus = c.onlineStatus;
        record.deviceType = c.deviceType;
        record.reservedValue = c.reservedValue;
        record.privileges = c.privileges;
        record.blocked = c.blocked;
        record.iconId = c.iconId;
        record.avatarCached = c.avatarCached;
        benchmark::DoNotOptimize(record);
        i = (i + 7919) % kContacts;
    }
}
BENCHMARK(BM_ReferenceUnorderedMapOfFullRecords);

}

BENCHMARK_MAIN();
