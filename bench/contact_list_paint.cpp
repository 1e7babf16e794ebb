// The contact list's page of 1,000 contacts at 480x640: a full repaint, and a repopulation (the
// sections rebuilt, sorted and painted, as after a contact's change), each beside a memset of the
// same framebuffer timed in the same run.
#include "contacts/ContactListView.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include "PaintYardstick.h"
#include "ViewScreen.h"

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
};

void BM_ContactListFullRepaint(benchmark::State& state)
{
    Screen screen;
    TimeFullRepaints(state, screen.view->hwnd(), Screen::kWidth, Screen::kHeight);
}
BENCHMARK(BM_ContactListFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_ContactListRepopulate(benchmark::State& state)
{
    Screen screen;
    const double memset = MemsetNanoseconds(Screen::kWidth, Screen::kHeight);
    const double start = CpuNanoseconds();
    for (auto _ : state) {
        screen.view->Refresh();
        UpdateWindow(screen.view->hwnd());
    }
    ReportAgainstMemset(state, CpuNanoseconds() - start, memset);
}
BENCHMARK(BM_ContactListRepopulate)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
