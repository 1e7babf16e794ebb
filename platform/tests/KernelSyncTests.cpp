#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"

#include <windows.h>

#include <atomic>
#include <unistd.h>

namespace {

using testdevice::DeviceTest;

TEST(Events, ResetModesTable)
{
    struct Case {
        const char* name;
        BOOL manual;
        DWORD function;
        std::vector<DWORD> waits; // results of successive zero-time waits
    };
    const Case cases[] = {
        { "auto reset is taken by one wait", FALSE, EVENT_SET, { WAIT_OBJECT_0, WAIT_TIMEOUT } },
        { "manual reset stays set", TRUE, EVENT_SET, { WAIT_OBJECT_0, WAIT_OBJECT_0 } },
        { "reset clears", TRUE, EVENT_RESET, { WAIT_TIMEOUT } },
        { "pulse without waiters leaves it clear", TRUE, EVENT_PULSE, { WAIT_TIMEOUT } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE e = CreateEventW(nullptr, c.manual, c.function == EVENT_RESET, nullptr);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(EventModify(e, c.function));
        for (DWORD expected : c.waits)
            EXPECT_EQ(WaitForSingleObject(e, 0), expected);
        EXPECT_TRUE(CloseHandle(e));
    }
}

TEST(Events, WaitForAnyReportsTheFirstSignalledIndex)
{
    HANDLE events[2] = { CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE e : events)
        CloseHandle(e);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_FAILED);
}

TEST(Events, NamedEventIsOneObject)
{
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, u"3fa0b2c8");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateEventW(nullptr, FALSE, FALSE, u"3fa0b2c8");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(a, b);
    SetEvent(b);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"3fa0b2c8");
    EXPECT_NE(opened, nullptr);
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(opened);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"3fa0b2c8"), nullptr); // gone with its last handle
}

TEST(Events, WaitingThreadWakesWhenSet)
{
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        Sleep(20);
        SetEvent(static_cast<HANDLE>(p));
        return 7;
    }, e, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // a thread stays signalled
    CloseHandle(thread);
    CloseHandle(e);
}

TEST(Threads, SuspendedThreadRunsAfterResume)
{
    static std::atomic<int> ran { 0 };
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
        ran = 1;
        return GetCurrentThreadId();
    }, nullptr, CREATE_SUSPENDED, &id);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(ran.load(), 0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, id);
    EXPECT_NE(id, GetCurrentThreadId());
    CloseHandle(thread);
}

TEST(Threads, ExitThreadEndsWithItsCode)
{
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
        ExitThread(42);
        return 1;
    }, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
}

TEST(Mutexes, OwnershipIsRecursiveAndPerThread)
{
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // owner again
    HANDLE other = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        DWORD got = WaitForSingleObject(static_cast<HANDLE>(p), 0);
        BOOL released = ReleaseMutex(static_cast<HANDLE>(p));
        return got == WAIT_TIMEOUT && !released ? 1 : 0;
    }, m, 0, nullptr);
    WaitForSingleObject(other, 30000);
    DWORD code = 0;
    GetExitCodeThread(other, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(other);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(m);
}

TEST(Semaphores, CountsDownAndRefusesToOverflow)
{
    HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    CloseHandle(s);
}

TEST(CriticalSections, KeepCountersExact)
{
    struct Shared {
        CRITICAL_SECTION lock;
        long counter = 0;
        LONG interlocked = 0;
    } shared;
    InitializeCriticalSection(&shared.lock);
    auto work = [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&s->lock);
            EnterCriticalSection(&s->lock); // re-entry by the owner
            ++s->counter;
            LeaveCriticalSection(&s->lock);
            LeaveCriticalSection(&s->lock);
            InterlockedIncrement(&s->interlocked);
        }
        return 0;
    };
    HANDLE threads[4];
    for (auto& t : threads)
        t = CreateThread(nullptr, 0, work, &shared, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 60000), WAIT_OBJECT_0);
    for (auto& t : threads)
        CloseHandle(t);
    EXPECT_EQ(shared.counter, 40000);
    EXPECT_EQ(shared.interlocked, 40000);
    DeleteCriticalSection(&shared.lock);
}

TEST(Handles, AreNeverZeroNorInvalidNorReused)
{
    HANDLE first = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(first);
    HANDLE second = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(first, second);
    for (HANDLE h : { first, second }) {
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
    }
    CloseHandle(second);
}

class NamedMutex : public DeviceTest { };

const testdevice::ChildAction g_mutex_child("create mutex Yarvo", [] {
    HANDLE m = CreateMutexW(nullptr, FALSE, u"Yarvo");
    int code = m && GetLastError() == ERROR_ALREADY_EXISTS ? 183 : 0;
    return code;
});

TEST_F(NamedMutex, SecondProcessSeesItExists)
{
    EXPECT_EQ(testdevice::RunChild("create mutex Yarvo"), 0); // nobody holds it yet
    HANDLE m = CreateMutexW(nullptr, FALSE, u"Yarvo");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE again = CreateMutexW(nullptr, FALSE, u"Yarvo");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(testdevice::RunChild("create mutex Yarvo"), 183);
    CloseHandle(again);
    CloseHandle(m);
    EXPECT_EQ(testdevice::RunChild("create mutex Yarvo"), 0); // gone with the last handle
}

}

namespace {

const testdevice::ChildAction g_exit_child("exit with 7", [] { return 7; });

class Processes : public testdevice::DeviceTest { };

TEST_F(Processes, StartedProgramIsWaitableWithItsExitCode)
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::u16string image = platform::DevicePathFromHostPath(std::string(exe, static_cast<size_t>(n)));
    std::string filter = testdevice::kChildEntryFilter;
    std::u16string arguments(filter.begin(), filter.end());
    setenv(testdevice::kChildActionVariable, "exit with 7", 1);
    PROCESS_INFORMATION info {};
    BOOL started = CreateProcessW(image.c_str(), arguments.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info);
    unsetenv(testdevice::kChildActionVariable);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_FALSE(CreateProcessW(u"\\Windows\\missing.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}
