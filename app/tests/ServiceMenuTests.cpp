// The service menu: which entries it offers for the primary and a bridged service in each state,
// and what each choice asks of the services' plug-ins, read back from stand-ins registered under
// the services' named functions.
#include "accounts/ServiceMenu.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class ServiceMenuTest : public testdevice::DeviceTest {
protected:
    ServiceMenuTest()
    {
        primary.Reset(QV_GetPrimaryService());
        Listen(primary.Get());
    }
    ~ServiceMenuTest() override
    {
        primary.Reset();
        bridge.Reset();
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    void AddBridge()
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskUserName;
        data.userName = "someone@bridge";
        bridge.Reset(QV_CreateService(&data));
        Listen(bridge.Get());
    }
    static void SetState(ServiceHandle service, int32_t presence, int32_t state)
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskAutoConnect | kServiceMaskState;
        data.autoConnect = presence;
        data.state = state;
        QV_SetServiceData(service, &data);
    }

    // The menu as text: "-" a separator, "*" before a checked entry, "[name: ...]" a submenu.
    static std::string Describe(HMENU menu)
    {
        std::string out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (!out.empty())
                out += ", ";
            UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            WCHAR text[64] {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            // A submenu's state carries its item count in the high byte: asked first.
            if (HMENU sub = GetSubMenu(menu, i)) {
                out += "[" + WideToUtf8(text) + ": " + Describe(sub) + "]";
            } else if (state & MF_SEPARATOR) {
                out += "-";
            } else {
                out += (state & MF_CHECKED ? "*" : "") + WideToUtf8(text);
            }
        }
        return out;
    }
    // The id of the entry at the path of positions.
    static UINT IdAt(HMENU menu, std::initializer_list<int> path)
    {
        std::vector<int> positions(path);
        for (size_t i = 0; i + 1 < positions.size(); ++i)
            menu = GetSubMenu(menu, positions[i]);
        return GetMenuItemID(menu, positions.back());
    }

    void Listen(ServiceHandle service)
    {
        char name[64];
        std::snprintf(name, sizeof name, "Service/%p/SetPresenceStatus", static_cast<void*>(service));
        QV_RegisterFunction(name, &ServiceMenuTest::OnPresence, service);
        std::snprintf(name, sizeof name, "Service/%p/Delete", static_cast<void*>(service));
        QV_RegisterFunction(name, &ServiceMenuTest::OnDelete, service);
    }
    static intptr_t OnPresence(void* context, void* parameter)
    {
        asked.emplace_back(static_cast<ServiceHandle>(context), *static_cast<int32_t*>(parameter));
        return 1;
    }
    static intptr_t OnDelete(void* context, void*)
    {
        deleted.push_back(static_cast<ServiceHandle>(context));
        return 1;
    }

    OwnedService primary;
    OwnedService bridge;
    static inline std::vector<std::pair<ServiceHandle, int32_t>> asked;
    static inline std::vector<ServiceHandle> deleted;
};

TEST_F(ServiceMenuTest, OffersPresencesAndWhatTheServiceCanDo)
{
    const std::string presences = "Online, -, Away, Busy, Invisible, -, Offline";
    struct Case {
        const char* name;
        bool ofBridge;
        bool withBridge;
        bool allowAll;
        int32_t presence, state;
        std::string expected;
    };
    const Case cases[] = {
        { "primary offline", false, false, true, 0, 0, "Online, -, Away, Busy, Invisible, -, *Offline, -, Sign in as..." },
        { "primary online", false, false, true, 1, 100, "*Online, -, Away, Busy, Invisible, -, Offline, -, Edit service" },
        { "primary away, not yet in effect", false, false, false, 2, 0, "Online, -, *Away, Busy, Invisible, -, Offline" },
        { "primary with a bridge, all allowed", false, true, true, 5, 100,
          "[Yarvo: Online, -, Away, *Busy, Invisible, -, Offline, -, Edit service], [All services: " + presences + "]" },
        { "primary with a bridge, all not allowed", false, true, false, 3, 100,
          "Online, -, Away, Busy, *Invisible, -, Offline, -, Edit service" },
        { "a bridge", true, true, true, 1, 0,
          "*Online, -, Away, Busy, Invisible, -, Offline, -, Edit service, Remove service" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.Reset();
        if (c.withBridge)
            AddBridge();
        ServiceHandle service = c.ofBridge ? bridge.Get() : primary.Get();
        SetState(service, c.presence, c.state);
        ServiceMenu menu(service, c.allowAll);
        HMENU built = menu.Build();
        EXPECT_EQ(Describe(built), c.expected);
        DestroyMenu(built);
    }
}

TEST_F(ServiceMenuTest, ChoicesSetThePresenceOfOneServiceOrOfAll)
{
    AddBridge();
    SetState(primary.Get(), 1, 100);
    ServiceHandle p = primary.Get();
    ServiceHandle b = bridge.Get();
    struct Case {
        const char* name;
        std::initializer_list<int> path;
        std::vector<std::pair<ServiceHandle, int32_t>> expected;
    };
    const Case cases[] = {
        { "own away", { 0, 2 }, { { p, 2 } } },
        { "own offline", { 0, 6 }, { { p, 0 } } },
        { "all busy: the others, then this one", { 1, 3 }, { { b, 5 }, { p, 5 } } },
        { "all offline", { 1, 6 }, { { b, 0 }, { p, 0 } } },
        { "all online asks this one twice", { 1, 0 }, { { p, 1 }, { b, 1 }, { p, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        ServiceMenu menu(p, true);
        HMENU built = menu.Build();
        EXPECT_TRUE(menu.Execute(IdAt(built, c.path)));
        EXPECT_EQ(asked, c.expected);
        DestroyMenu(built);
    }
    // Ids of another menu, or nothing chosen: nothing happens.
    asked.clear();
    ServiceMenu mine(b, false);
    ServiceMenu other(b, false);
    HMENU built = other.Build();
    EXPECT_FALSE(mine.Execute(IdAt(built, { 0 })));
    EXPECT_FALSE(mine.Execute(0));
    DestroyMenu(built);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ServiceMenuTest, RemovingABridgeAsksFirstAndHappensOnlyOnYes)
{
    AddBridge();
    for (int answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        deleted.clear();
        ServiceMenu menu(bridge.Get(), true);
        HMENU built = menu.Build();
        UINT remove = IdAt(built, { 9 });
        DestroyMenu(built);
        static std::u16string question;
        static int reply;
        question.clear();
        reply = answer;
        SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            question = platform_test::MessageBoxCaption() + u"\n" + platform_test::MessageBoxText();
            platform_test::AnswerMessageBox(reply);
        });
        EXPECT_EQ(menu.Execute(remove), answer == IDYES);
        EXPECT_EQ(question, Utf8ToWide(QV_GetPhrase("delete service (title)")) + u"\n"
                      + Utf8ToWide(QV_GetPhrase("delete service (prompt)")));
        EXPECT_EQ(deleted.size(), answer == IDYES ? 1u : 0u);
    }
}

}
