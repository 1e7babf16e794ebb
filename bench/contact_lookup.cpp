// Finding a contact by id among 10,000 and reading its record, as the messaging plug-in does for
// every presence and message packet: its contact directory over the store's handles, beside a
// plain std::unordered_map of records. A walk of the contact list's members shows what the
// directory saves.
#include "ContactDirectory.h"

#include <api/Api.h>

#include <benchmark/benchmark.h>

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

}

BENCHMARK_MAIN();
