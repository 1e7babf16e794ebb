// From nothing to the contact list's page painted with the 10,000 contacts of "bench", signed in
// to the development server: the main window, the list, the sign-in and the first full paint,
// beside the same sign-in alone in the same run (x_sign_in is the ratio).
#include "ProgramBench.h"
#include "RosterServer.h"
#include "ServerList.h"
#include "Session.h"

#include "contacts/ContactList.h"
#include "contacts/ContactListView.h"
#include "contacts/ContactTabStrip.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"


#include <api/Api.h>
#include <windows.h>

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr size_t kContacts = 10000;

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

size_t ContactsShown()
{
    ContactList* list = Components().contactList;
    ContactListView* view = list ? list->CurrentView() : nullptr;
    if (!view || view->NeedsPopulate())
        return 0;
    size_t rows = 0;
    for (SharedHandle<ListSection>& section : view->Sections())
        rows += section->rows.size();
    return rows;
}

double g_signInAlone = 0;
bool g_failed = false;

// One sign-in, with or without the program's windows; seconds spent, or a negative number when
// it did not get there.
double SignIn(bool withContactList)
{
    QV_API_Cleanup();
    QV_SetSettingString("Connection/Servers/List", ("127.0.0.1:" + std::to_string(RosterServer::Instance().Port())).c_str());
    QV_SetSettingString("connection.user", "bench");
    QV_SetSettingString("connection.pass", "bench");
    const auto start = std::chrono::steady_clock::now();
    if (withContactList) {
        GetMainWindow();
        // The contacts tab: the list starts on its home page.
        if (ContactList* list = GetContactList(); list && list->TabStrip())
            list->TabStrip()->SelectTab(1);
    }
    ServerList servers = ServerList::FromSettings();
    auto session = std::make_unique<Session>(servers);
    auto done = [&] {
        if (QV_GetVariantLong(kVariantConnectionState) != Session::Online)
            return false;
        if (!withContactList)
            return true;
        ContactListView* view = Components().contactList->CurrentView();
        if (!view)
            return false;
        UpdateWindow(view->hwnd());
        return ContactsShown() == kContacts;
    };
    const auto end = start + std::chrono::minutes(2);
    bool reached = false;
    while (!(reached = done()) && std::chrono::steady_clock::now() < end) {
        Pump();
        usleep(200);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DeleteComponent(Components().contactList);
    DeleteComponent(Components().mainWindow);
    session.reset();
    Pump();
    QV_API_Cleanup();
    return reached ? seconds : -1;
}

void Run(benchmark::State& state, bool withContactList)
{
    if (RosterServer::Instance().Port() == 0) {
        g_failed = true;
        state.SkipWithError("the development server did not start");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = SignIn(withContactList);
        if (seconds < 0) {
            g_failed = true;
            state.SkipWithError(withContactList ? "the list did not show every contact" : "no sign-in");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double each = total / static_cast<double>(state.iterations());
    if (!withContactList)
        g_signInAlone = each;
    else if (g_signInAlone > 0)
        state.counters["x_sign_in"] = each / g_signInAlone;
}

void BM_SignInAlone(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_SignInAlone)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SignInUntilTheContactListIsPainted(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_SignInUntilTheContactListIsPainted)->Unit(benchmark::kMillisecond)->UseManualTime();

}

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(argc, argv, g_failed);
}
