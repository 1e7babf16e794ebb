// The contact list's page of 1,000 contacts at 480x640: a full repaint beside a memset of the
// same framebuffer, and the repopulation after a roster change (a contact comes online or goes
// offline, its row moves and the page is painted) beside that memset and beside a sort of the
// same rows by the view's order, each timed in the same run.
#include "contacts/ContactListView.h"
#include "contacts/ContactOrder.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include "PaintYardstick.h"
#include "ViewScreen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kContacts = 1000;

class Screen : public ViewScreen<ContactListView> {
public:
    Screen()
    {
        QV_SetSettingLong(kSettingListSize, 1);
        GroupHandle root = QV_GetGroup(0, 1);
        for (int i = 0; i < kContacts; ++i) {
            std::string name = "Contact " + std::to_string(i * 7919 % kContacts);
            ContactData data {};
            data.size = sizeof data;
            data.mask = kContactMaskNickname | kContactMaskOnlineStatus;
            data.nickname = name.c_str();
            data.onlineStatus = i % 3 == 0 ? 0 : 1;
            ContactHandle contact = QV_CreateContact(&data);
            int32_t member = 0;
            QV_SetGroupMember(root, contact, &member);
            contacts.push_back(contact);
        }
        Place(root, nullptr);
        QV_ReleaseGroup(root);
        SetFocus(view->hwnd());
        UpdateWindow(view->hwnd());
        PlatformTest_RunUntilIdle();
    }
    // The group lets its members go too, so the next run's page holds its own 1,000 alone.
    ~Screen()
    {
        GroupHandle root = QV_GetGroup(0, 1);
        QV_RemoveAllGroupMembers(root);
        QV_ReleaseGroup(root);
    }
};

void BM_ContactListFullRepaint(benchmark::State& state)
{
    Screen screen;
    TimeFullRepaints(state, screen.view->hwnd(), Screen::kWidth, Screen::kHeight);
}
BENCHMARK(BM_ContactListFullRepaint)->Unit(benchmark::kMicrosecond);

// CPU nanoseconds of one sort of the view's rows by the view's order, from the order the group
// lists them in.
double SortNanoseconds(const Screen& screen)
{
    std::vector<ContactData> records(screen.contacts.size());
    std::vector<ContactSortKey> listed;
    for (size_t i = 0; i < screen.contacts.size(); ++i) {
        records[i].size = sizeof records[i];
        QV_GetContactData(screen.contacts[i], &records[i]);
        listed.push_back({ 0, SortName(records[i].customNickname, records[i].nickname) });
    }
    constexpr int rounds = 50;
    std::vector<ContactSortKey> rows;
    const double start = CpuNanoseconds();
    for (int i = 0; i < rounds; ++i) {
        rows = listed;
        std::sort(rows.begin(), rows.end(), ContactOrder);
        benchmark::DoNotOptimize(rows.data());
    }
    return (CpuNanoseconds() - start) / rounds;
}

void BM_ContactListRepopulate(benchmark::State& state)
{
    Screen screen;
    const double memset = MemsetNanoseconds(Screen::kWidth, Screen::kHeight);
    const double sort = SortNanoseconds(screen);
    size_t next = 0;
    const double start = CpuNanoseconds();
    for (auto _ : state) {
        // One contact comes online or goes offline: its row tells the view, which repopulates
        // before it paints.
        ContactHandle contact = screen.contacts[next];
        next = (next + 37) % screen.contacts.size();
        ContactData data {};
        data.size = sizeof data;
        QV_GetContactData(contact, &data);
        ContactData change {};
        change.size = sizeof change;
        change.mask = kContactMaskOnlineStatus;
        change.onlineStatus = data.onlineStatus == 0 ? 1 : 0;
        QV_SetContactData(contact, &change, 0);
        UpdateWindow(screen.view->hwnd());
    }
    const double spent = CpuNanoseconds() - start;
    ReportAgainstMemset(state, spent, memset);
    state.counters["sort_ns"] = sort;
    state.counters["x_sort"] = spent / static_cast<double>(state.iterations()) / sort;
}
BENCHMARK(BM_ContactListRepopulate)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
